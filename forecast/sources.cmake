# The forecast picture: its holder, the drawn meteogram and the point source,
# the view's state and the items that show it.
target_sources(skyfold_core PRIVATE
    forecast/imageex.cpp forecast/imageex.h
    forecast/forecastpicture.h
    forecast/forecastview.cpp forecast/forecastview.h
    forecast/grid.cpp forecast/grid.h
    forecast/hourvalues.cpp forecast/hourvalues.h
    forecast/meteogramstyle.h
    forecast/meteogramdrawing.cpp forecast/meteogramdrawing.h
    forecast/metnoforecast.cpp forecast/metnoforecast.h
    forecast/placetime.cpp forecast/placetime.h
    forecast/pointforecast.cpp forecast/pointforecast.h
    forecast/pointmemory.cpp forecast/pointmemory.h
    forecast/servicepicture.cpp forecast/servicepicture.h
    forecast/timeframe.cpp forecast/timeframe.h
    forecast/valueaxis.cpp forecast/valueaxis.h
)
target_sources(skyfold_ui PRIVATE
    forecast/blended.cpp forecast/blended.h
    forecast/imageprovider.cpp forecast/imageprovider.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    forecast/ForecastArea.qml
    forecast/HourCard.qml
    forecast/ZoomableViewer.qml
)
