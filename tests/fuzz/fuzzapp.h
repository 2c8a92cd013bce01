#pragma once

#include <QCoreApplication>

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

} // namespace skyfold::test
