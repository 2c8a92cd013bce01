# The service's rich-text markup: colour table, parser, paragraphs and their views.
target_sources(skyfold_core PRIVATE
    markup/constants.cpp markup/constants.h
    markup/markuplinks.cpp markup/markuplinks.h
    markup/parser.cpp markup/parser.h
    markup/paragraph.cpp markup/paragraph.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    markup/QuickText.qml
    markup/RichLabel.qml
)
