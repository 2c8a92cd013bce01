#include "app/cmdline.h"
#include "app/shell.h"
#include "app/singleinstance.h"
#include "app/windowkeeper.h"
#include "base/buildsettings.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "base/pngasset.h"
#if SKYFOLD_DEMO
#include "demo/demoservice.h"
#endif

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <utility>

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
    const skyfold::CommandLine command
        = skyfold::parseCommandLine(arguments, skyfold::defaultEndpoints());
    switch (command.action) {
    case skyfold::CommandLine::Action::Help:
    case skyfold::CommandLine::Action::Version:
        std::fputs(qPrintable(command.message + QLatin1Char('\n')), stdout);
        return 0;
    case skyfold::CommandLine::Action::Error:
        std::fputs(qPrintable(QStringLiteral("skyfold: ") + command.message
                       + QStringLiteral("\nTry 'skyfold --help'.\n")),
            stderr);
        return 2;
    case skyfold::CommandLine::Action::Run:
        break;
    }
    // Before the platform starts: the xcb one takes its startup id away.
    const skyfold::LaunchTokens launchTokens = skyfold::LaunchTokens::fromEnvironment();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("skyfold"));
    QGuiApplication::setOrganizationName(QStringLiteral("skyfold"));
    // The platform appends the display name to a title that does not end in
    // it; the demonstration's title is the display name itself.
    QGuiApplication::setApplicationDisplayName(command.demo
            ? QStringLiteral("Прогноз погоды — тестовые данные (демонстрация)")
            : QStringLiteral("Прогноз погоды"));
    QGuiApplication::setDesktopFileName(QStringLiteral("info.brisvane.skyfold"));

    // A plain start while the application runs brings its window forward.
    std::unique_ptr<skyfold::SingleInstance> instance;
    if (!command.separateInstance) {
        instance = std::make_unique<skyfold::SingleInstance>();
        instance->setLaunchTokens(launchTokens);
        if (instance->start() == skyfold::SingleInstance::Outcome::HandedOver) {
            std::fputs("skyfold: already running; its window comes to the front\n", stdout);
            return 0;
        }
    }

    // The demonstration serves made-up pictures, stamped as such, from
    // inside this process.
    skyfold::Endpoints endpoints = command.endpoints;
#if SKYFOLD_DEMO
    std::unique_ptr<skyfold::demo::DemoService> demoService;
    if (command.demo) {
        demoService = std::make_unique<skyfold::demo::DemoService>();
        demoService->setTestDataStamp(true);
        if (demoService->listen() == 0) {
            std::fputs("skyfold: the demonstration service cannot listen on 127.0.0.1\n", stderr);
            return 1;
        }
        endpoints.serviceBase = demoService->baseUrl().toString();
        endpoints.remoteSettingsUrl = demoService->settingsUrl();
        endpoints.pointsBase = demoService->baseUrl().toString();
        endpoints.metnoBase = demoService->metnoBase();
    }
#endif

    // The icon fonts are registered on another core while the shell is
    // built. Every path from here goes through the shell's load, which waits
    // for them, so their registration never outlives the application object.
    skyfold::Shell::registerFonts();

    skyfold::WindowKeeper keeper;
    skyfold::ShellOptions options;
    options.demo = command.demo;
    options.place = keeper.initialPlace(QSize(560, 860), QSize(200, 200));
    options.endpoints = endpoints;

    QQuickStyle::setStyle(QStringLiteral("Material"));
    skyfold::Shell shell(options);
    shell.sourceChoice().setCommandLine(command.source);
    QQmlApplicationEngine engine;
    if (!shell.load(engine))
        return 1;
    keeper.attach(shell.window());
    // The window icon is no part of the first frame: it is decoded on
    // another core once that frame is drawn, or after half a second for a
    // window that is not drawn (on another desktop), and taken when ready.
    const auto decodeIcon = [&app, started = std::make_shared<bool>(false)] {
        if (std::exchange(*started, true))
            return;
        QtConcurrent::run(skyfold::readPngAsset, QStringLiteral(":/assets/icons/skyfold.png"))
            .then(&app, [](const QImage &icon) {
                QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
            });
    };
    QObject::connect(
        shell.window(), &QQuickWindow::frameSwapped, &app, decodeIcon, Qt::SingleShotConnection);
    QTimer::singleShot(500, &app, decodeIcon);
    if (instance)
        QObject::connect(instance.get(), &skyfold::SingleInstance::activationRequested, &shell,
            &skyfold::Shell::bringToFront);
    const int code = QGuiApplication::exec();
    keeper.flush();
    skyfold::flushLog();
    return code;
}
