# Fails when a folder reaches up the layers: a C++ include of a folder above
# its own, a header of another folder included by its bare name (which only
# the include path could resolve, and which this check could not place), or a
# QML file that uses a type defined above it, be it a .qml component or a C++
# type registered for QML. The order is the one docs/architecture.md gives;
# a strict order leaves no room for cycles.
#   cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
set(layers base markup data meteogram picture sources demo tools/fakeservice home app
    tools/assetgen tools/screenshot)

# The QML names each layer defines: its .qml components and the C++ types it
# registers (QML_ELEMENT under the class name, QML_NAMED_ELEMENT under its own).
foreach(layer IN LISTS layers)
    set(names "")
    file(GLOB qml_files RELATIVE ${SOURCE_DIR}/${layer} ${SOURCE_DIR}/${layer}/*.qml)
    foreach(q IN LISTS qml_files)
        string(REGEX REPLACE "\\.qml$" "" name ${q})
        list(APPEND names ${name})
    endforeach()
    file(GLOB headers ${SOURCE_DIR}/${layer}/*.h)
    foreach(header IN LISTS headers)
        file(READ ${header} text)
        string(REGEX MATCHALL "class[ \t]+[A-Za-z_][A-Za-z0-9_]*[^{;]*{[^}]*QML_ELEMENT" plain "${text}")
        foreach(match IN LISTS plain)
            string(REGEX REPLACE "^class[ \t]+([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" name "${match}")
            list(APPEND names ${name})
        endforeach()
        string(REGEX MATCHALL "QML_NAMED_ELEMENT\\([A-Za-z_][A-Za-z0-9_]*\\)" named "${text}")
        foreach(match IN LISTS named)
            string(REGEX REPLACE "^QML_NAMED_ELEMENT\\(([A-Za-z0-9_]*)\\)$" "\\1" name "${match}")
            list(APPEND names ${name})
        endforeach()
    endforeach()
    string(MAKE_C_IDENTIFIER "${layer}" id)
    set(names_${id} ${names})
endforeach()

# The layer of a path below the checkout ("tools/fakeservice/x.h"): the
# longest layer that is a prefix of it, or -1.
function(layer_of path out)
    set(found -1)
    set(found_length 0)
    set(i 0)
    foreach(layer IN LISTS layers)
        string(LENGTH "${layer}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${layer}/" AND length GREATER found_length)
            set(found ${i})
            set(found_length ${length})
        endif()
        math(EXPR i "${i} + 1")
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(faults "")
list(LENGTH layers count)
foreach(layer IN LISTS layers)
    list(FIND layers ${layer} rank)
    set(above "")
    math(EXPR next "${rank} + 1")
    if(next LESS count)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${next} ${last})
            list(GET layers ${i} upper)
            string(MAKE_C_IDENTIFIER "${upper}" id)
            list(APPEND above ${names_${id}})
        endforeach()
    endif()

    file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
            if(NOT included MATCHES "/")
                # A bare name is fine for a neighbour in the same folder only.
                if(NOT EXISTS ${SOURCE_DIR}/${layer}/${included})
                    list(APPEND faults "${source}: ${line} (a header of another folder by its bare name)")
                endif()
                continue()
            endif()
            layer_of("${included}" included_rank)
            if(included_rank EQUAL -1)
                list(APPEND faults "${source}: ${line} (not by its folder path)")
            elseif(included_rank GREATER rank)
                list(APPEND faults "${source}: ${line}")
            endif()
        endforeach()
    endforeach()

    file(GLOB views RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.qml)
    foreach(view IN LISTS views)
        file(READ ${SOURCE_DIR}/${view} text)
        foreach(name IN LISTS above)
            # Made as an object ("Name {") or reached as a singleton or for
            # its enums ("Name.").
            if(text MATCHES "(^|[^A-Za-z0-9_.])${name}([ \t\n]*{|\\.)")
                list(APPEND faults "${view}: uses ${name}, which is defined above it")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " message)
    message(FATAL_ERROR "Folders reach up the layers (${layers}):\n  ${message}")
endif()
message(STATUS "Layers in order: ${layers}")
