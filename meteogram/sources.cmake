# Our own meteogram, drawn from the hourly series: the canvas's layout, the
# panels, axes, header, and the hours told in words (hour card, summary).
target_sources(skyfold_core PRIVATE
    meteogram/canvaslayout.cpp meteogram/canvaslayout.h
    meteogram/crisppainter.cpp meteogram/crisppainter.h
    meteogram/drawnstyle.h
    meteogram/hourvalues.cpp meteogram/hourvalues.h
    meteogram/meteogramdrawing.cpp meteogram/meteogramdrawing.h
    meteogram/meteogramheader.cpp meteogram/meteogramheader.h
    meteogram/meteogramsheet.cpp meteogram/meteogramsheet.h
    meteogram/meteogramstyle.h
    meteogram/panelchrome.cpp meteogram/panelchrome.h
    meteogram/panelpainters.cpp meteogram/panelpainters.h
    meteogram/plotseries.cpp meteogram/plotseries.h
    meteogram/timeaxislabels.cpp meteogram/timeaxislabels.h
    meteogram/timeframe.cpp meteogram/timeframe.h
    meteogram/valueaxis.cpp meteogram/valueaxis.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    meteogram/HourCard.qml
)
