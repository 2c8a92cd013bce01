# The forecast picture: its holder, the drawn meteogram and the point source,
# the view's state and the items that show it.
target_sources(skyfold_core PRIVATE
    forecast/canvaslayout.cpp forecast/canvaslayout.h
    forecast/crisppainter.cpp forecast/crisppainter.h
    forecast/drawnstyle.h
    forecast/imageex.cpp forecast/imageex.h
    forecast/forecastpicture.h
    forecast/forecastview.cpp forecast/forecastview.h
    forecast/grid.cpp forecast/grid.h
    forecast/hourvalues.cpp forecast/hourvalues.h
    forecast/meteogramstyle.h
    forecast/meteogramdrawing.cpp forecast/meteogramdrawing.h
    forecast/meteogramheader.cpp forecast/meteogramheader.h
    forecast/meteogramsheet.cpp forecast/meteogramsheet.h
    forecast/metnoforecast.cpp forecast/metnoforecast.h
    forecast/panelchrome.cpp forecast/panelchrome.h
    forecast/panelpainters.cpp forecast/panelpainters.h
    forecast/placetime.cpp forecast/placetime.h
    forecast/plotseries.cpp forecast/plotseries.h
    forecast/pointforecast.cpp forecast/pointforecast.h
    forecast/pointmemory.cpp forecast/pointmemory.h
    forecast/servicepicture.cpp forecast/servicepicture.h
    forecast/timeaxislabels.cpp forecast/timeaxislabels.h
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
