list(APPEND CORE_SOURCES
    forecast/imageex.cpp forecast/imageex.h
    forecast/forecastpicture.h
    forecast/forecastview.cpp forecast/forecastview.h
    forecast/grid.cpp forecast/grid.h
    forecast/meteogramstyle.h
    forecast/meteogramdrawing.cpp forecast/meteogramdrawing.h
    forecast/placetime.cpp forecast/placetime.h
    forecast/pointforecast.cpp forecast/pointforecast.h
)
list(APPEND UI_SOURCES
    forecast/blended.cpp forecast/blended.h
    forecast/imageprovider.cpp forecast/imageprovider.h
)
list(APPEND UI_QML_FILES
    forecast/ForecastArea.qml
)

# The picture holder writes PNG through libpng and checksums the chunks of
# animated PNGs with zlib. The core library is created after this file is
# read, hence the deferred link.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
cmake_language(DEFER CALL target_link_libraries skyfold_core PRIVATE PNG::PNG ZLIB::ZLIB)
