#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace skyfold::test {

// The application object the code under test needs (event loop, settings,
// network), made at the first input and kept for the whole run.
inline QCoreApplication &fuzzApplication()
{
    static int argc = 1;
    static char name[] = "skyfold-fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// The same for code that draws: a GUI application on the offscreen platform.
inline QGuiApplication &fuzzGuiApplication()
{
    static int argc = 1;
    static char name[] = "skyfold-fuzz";
    static char *argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace skyfold::test
