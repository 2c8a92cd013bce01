#include "app/cmdline.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/shell.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

int main(int argc, char *argv[])
{
    // Every reload frees picture-sized buffers; with a fixed threshold glibc
    // maps them apart and hands them back instead of keeping them in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The command line is read before the toolkit starts, so that --help,
    // --version and a bad value need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const skyfold::CommandLine command =
        skyfold::parseCommandLine(arguments, skyfold::defaultEndpoints());
    switch (command.action) {
    case skyfold::CommandLine::Action::Help:
    case skyfold::CommandLine::Action::Version:
        std::fputs(qPrintable(command.message + QLatin1Char('\n')), stdout);
        return 0;
    case skyfold::CommandLine::Action::Error:
        std::fputs(qPrintable(QStringLiteral("skyfold: ") + command.message + QLatin1Char('\n')), stderr);
        return 2;
    case skyfold::CommandLine::Action::Run:
        break;
    }
    skyfold::endpoints() = command.endpoints;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("skyfold"));
    QGuiApplication::setOrganizationName(QStringLiteral("skyfold"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Прогноз погоды"));
    QGuiApplication::setDesktopFileName(QStringLiteral("info.brisvane.skyfold"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/skyfold.png")));

    QQuickStyle::setStyle(QStringLiteral("Material"));
    skyfold::Shell shell;
    shell.sourceChoice().setCommandLine(command.source);
    QQmlApplicationEngine engine;
    if (!shell.load(engine))
        return 1;
    const int code = QGuiApplication::exec();
    skyfold::flushLog();
    return code;
}
