list(APPEND CORE_SOURCES
    markup/constants.cpp markup/constants.h
    markup/parser.cpp markup/parser.h
    markup/paragraph.cpp markup/paragraph.h
)
list(APPEND UI_SOURCES
)
list(APPEND UI_QML_FILES
    markup/QuickText.qml
    markup/RichLabel.qml
)
