# The forecast picture on screen: its holder (the service's picture or our
# drawing), the service picture's geometry, the view's state, the mask
# overlay and the items that show it.
target_sources(skyfold_core PRIVATE
    picture/forecastpicture.h
    picture/forecastview.cpp picture/forecastview.h
    picture/imageex.cpp picture/imageex.h
    picture/servicepicture.cpp picture/servicepicture.h
)
target_sources(skyfold_ui PRIVATE
    picture/blended.cpp picture/blended.h
    picture/imageprovider.cpp picture/imageprovider.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    picture/ForecastArea.qml
    picture/ZoomableViewer.qml
)
