# Outside addresses and release facts, compiled into generated/base/buildsettings.h.
# Reserved .example hosts stand where the maker has no public address yet.
set(SKYFOLD_SERVICE_BASE "https://old.meteo.pl" CACHE STRING "Weather service base address (scheme and host)")
set(SKYFOLD_POINTS_BASE "https://devmgramapi.meteo.pl" CACHE STRING "Base address of the weather service's point API (scheme and host)")
set(SKYFOLD_DOWNLOAD_HOST "skyfold.example" CACHE STRING "Host of the maker's download page")
set(SKYFOLD_METNO_BASE "https://api.met.no/weatherapi/locationforecast/2.0" CACHE STRING "Base address of MET Norway's Locationforecast 2.0 (scheme, host and path)")
# MET Norway's terms ask every client to name itself and a contact in its
# User-Agent; a release names a contact that reaches the maker.
set(SKYFOLD_METNO_CONTACT "https://${SKYFOLD_DOWNLOAD_HOST}/skyfold" CACHE STRING "Contact (web page or e-mail) sent to MET Norway in the User-Agent")
# picture: the service's meteogram pictures; point: our own drawing of the
# point API's series; metno: our drawing of MET Norway's; auto: point, and
# MET Norway once the point API fails, which a distribution package is
# configured with.
set(SKYFOLD_FORECAST_SOURCE "picture" CACHE STRING "Forecast source when neither the command line nor the settings document names one (picture, point, metno or auto)")
set_property(CACHE SKYFOLD_FORECAST_SOURCE PROPERTY STRINGS picture point metno auto)
if(NOT SKYFOLD_FORECAST_SOURCE MATCHES "^(picture|point|metno|auto)$")
    message(FATAL_ERROR "SKYFOLD_FORECAST_SOURCE must be picture, point, metno or auto, not '${SKYFOLD_FORECAST_SOURCE}'")
endif()
set(SKYFOLD_SITE_NAME "meteo.pl" CACHE STRING "Weather service site name shown in the about text")
set(SKYFOLD_DATA_ENDPOINT "https://data.skyfold.example/" CACHE STRING "Maker's data endpoint (ends in a slash)")
set(SKYFOLD_WEB_HOST "meteo.skyfold.example" CACHE STRING "Host of the maker's web version")
set(SKYFOLD_CONTACT_EMAIL "info@skyfold.example" CACHE STRING "Maker's contact e-mail address")
set(SKYFOLD_STORE_HOST "www.rustore.ru" CACHE STRING "App store host")
set(SKYFOLD_BUILD_NUMBER "1" CACHE STRING "Build number reported by the application information")
set(SKYFOLD_APP_ID "info.brisvane.skyfold")
set(SKYFOLD_VERSION "${PROJECT_VERSION}")

# --demo: the made-up weather service inside the application.
option(SKYFOLD_DEMO "Build the demonstration (--demo) into the application" ON)
option(SKYFOLD_WERROR "Treat warnings as errors" OFF)
# Hardened as Debian builds its packages (dpkg-buildflags, with bindnow): the
# stack protector, fortified C library calls, and relocations resolved at
# start and then read-only.
option(SKYFOLD_HARDEN "Hardened compiler and linker flags" ON)
if(SKYFOLD_HARDEN)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                        -Wformat -Werror=format-security)
    # The fortified calls need the optimiser; the sanitizers check for themselves.
    if(NOT SKYFOLD_ASAN)
        add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
option(SKYFOLD_ASAN "Build with AddressSanitizer and UBSan" OFF)
if(SKYFOLD_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/buildsettings.h.in
               ${CMAKE_BINARY_DIR}/generated/base/buildsettings.h @ONLY)
