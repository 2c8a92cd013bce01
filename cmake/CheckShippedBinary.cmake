# Fails when the application binary holds a piece of the test fake: its
# control routes, its fault modes' names or its marks. Qt keeps string
# literals as UTF-16, so both encodings are searched.
#   cmake -DBINARY=<skyfold> -P cmake/CheckShippedBinary.cmake
set(marks "/_fake/" "fake-redirected" "redirect-loop" "gzip-bomb" "newest-empty"
    "skyfold garbage")
list(JOIN marks "|" pattern)
set(found "")
foreach(encoding UTF-8 UTF-16LE)
    file(STRINGS ${BINARY} hits ENCODING ${encoding} REGEX "${pattern}")
    list(APPEND found ${hits})
endforeach()
if(found)
    list(REMOVE_DUPLICATES found)
    list(JOIN found "\n  " message)
    message(FATAL_ERROR "${BINARY} holds the test fake's strings:\n  ${message}")
endif()
message(STATUS "${BINARY} holds none of: ${marks}")
