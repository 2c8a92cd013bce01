list(APPEND CORE_SOURCES
    forecast/imageex.cpp forecast/imageex.h
)
list(APPEND UI_SOURCES
)
list(APPEND UI_QML_FILES
)

# The picture holder writes PNG through libpng and checksums the chunks of
# animated PNGs with zlib. The core library is created after this file is
# read, hence the deferred link.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
cmake_language(DEFER CALL target_link_libraries skyfold_core PRIVATE PNG::PNG ZLIB::ZLIB)
