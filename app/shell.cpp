/*
 * Builds and owns the application's object graph and connects it to the QML front end. The
 * constructor builds the parts in Parts in dependency order and wires their save, reload, refresh
 * and source signals to the home page. load then waits for the icon fonts, provides the shared
 * objects and the image provider to the engine, loads the main QML file and keeps its window.
 * After load, afterNextFrame ties deferred steps to that window's frames, and bringToFront answers
 * another start. The destructor shuts the HTTP client down before the parts are destroyed.
 */
#include "app/shell.h"

#include "app/windowactivation.h"
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/http.h"
#include "base/log.h"
#include "base/remotesettings.h"
#include "base/sourcechoice.h"
#include "base/startup.h"
#include "home/catalogue.h"
#include "home/citychooser.h"
#include "home/homestate.h"
#include "home/links.h"
#include "home/mainmenu.h"
#include "home/preferences.h"
#include "markup/markuplinks.h"
#include "picture/blended.h"
#include "picture/imageprovider.h"
#include "picture/servicepicture.h"

#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace skyfold {

struct Shell::Parts
{
    // Declared in the order of construction: each part is built from the
    // ones above it and goes before them.
    QNetworkAccessManager nam;
    HttpClient http { nam };
    BuildAppInfoSource buildInfo;
    // Set in the constructor to the caller's source or to buildInfo; it never owns what it points
    // to.
    AppInfoSource *appInfo = nullptr;
    DesktopLinkLauncher desktopLauncher;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Links> links;
    std::unique_ptr<MarkupLinks> markupLinks;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<CityChooserModel> chooser;
    std::unique_ptr<MainMenu> menu;
    std::unique_ptr<SourceChoice> source;
    std::unique_ptr<RemoteSettings> remoteSettings;
    std::unique_ptr<Startup> startup;
    std::unique_ptr<MyHomePageState> home;
};

Shell::Shell(const Options &options, QObject *parent)
    : QObject(parent)
    , m_parts(std::make_unique<Parts>())
    , m_demo(options.demo)
    , m_place(options.place)
{
    Parts &p = *m_parts;
    const Endpoints &endpoints = options.endpoints;
    p.appInfo = options.appInfoSource ? options.appInfoSource : &p.buildInfo;
    p.state = std::make_unique<AppState>(endpoints);
    AppState &state = *p.state;
    // A launcher from the options is used when given; otherwise the one in Parts is used, and
    // either way Links and MarkupLinks share it.
    LinkLauncher &launcher = options.linkLauncher ? *options.linkLauncher : p.desktopLauncher;
    p.links = std::make_unique<Links>(endpoints, launcher);
    p.markupLinks = std::make_unique<MarkupLinks>(launcher);
    // An empty preferencesFile picks the constructor without a file argument; a given path is
    // passed on.
    p.preferences = options.preferencesFile.isEmpty()
        ? std::make_unique<Preferences>(state)
        : std::make_unique<Preferences>(state, options.preferencesFile);
    p.catalogue = std::make_unique<Catalogue>(state);
    p.chooser = std::make_unique<CityChooserModel>(state);
    p.menu = std::make_unique<MainMenu>(state, *p.catalogue, *p.links);
    // The menu's city command opens the chooser directly, without the home page in between.
    connect(p.menu.get(), &MainMenu::selectCityRequested, p.chooser.get(), &CityChooserModel::open);
    p.source = std::make_unique<SourceChoice>(builtForecastSource());
    p.menu->setSourceChoice(p.source.get());
    // RemoteSettings receives a way to defer its steps. Each step runs after the window's next
    // frame, or from the event loop while load has not yet set a window.
    p.remoteSettings = std::make_unique<RemoteSettings>(state, endpoints, p.http, *p.appInfo,
        [this](std::function<void()> step) { afterNextFrame(std::move(step)); });
    p.remoteSettings->setSourceChoice(p.source.get());
    // Startup is handed two actions: starting the remote settings and starting the catalogue read.
    p.startup = std::make_unique<Startup>([remote = p.remoteSettings.get()] { remote->start(); },
        [catalogue = p.catalogue.get()] { catalogue->startCatalogueRead(); });
    p.home = std::make_unique<MyHomePageState>(
        HomeCollaborators { state, endpoints, p.http, *p.appInfo, *p.preferences, *p.catalogue,
            *p.menu, *p.chooser, *p.source, *p.startup },
        systemClock());
    MyHomePageState *home = p.home.get();
    // The demo flag marks the home page's data as test data.
    home->setTestData(options.demo);

    // Commands that change the preferences save them, then rebuild the page.
    Preferences *preferences = p.preferences.get();
    connect(
        p.catalogue.get(), &Catalogue::saveRequested, preferences, &Preferences::_savePreferences);
    connect(p.catalogue.get(), &Catalogue::reloadRequested, home, &MyHomePageState::reload);
    connect(p.menu.get(), &MainMenu::saveRequested, preferences, &Preferences::_savePreferences);
    connect(p.menu.get(), &MainMenu::reloadRequested, home, &MyHomePageState::reload);
    connect(p.menu.get(), &MainMenu::refreshRequested, home, &MyHomePageState::refresh);
    connect(p.chooser.get(), &CityChooserModel::saveRequested, preferences,
        &Preferences::_savePreferences);
    connect(p.chooser.get(), &CityChooserModel::reloadRequested, home, &MyHomePageState::reload);
    // Only the service's picture has an address template: a drawn source
    // would give up a retrieval under way for nothing.
    connect(p.remoteSettings.get(), &RemoteSettings::templateReplaced, home,
        [home, source = p.source.get()] {
            if (source->current() == ForecastSource::Picture)
                home->reload();
        });
    // A change of source clears the current result before the reload, so a meteogram from the
    // previous source is not left on the page.
    connect(p.source.get(), &SourceChoice::changed, home, [home] {
        home->forecastView()->clearResult();
        home->reload();
    });
}

Shell::~Shell()
{
    // Requests still under way end now, while everything their coroutines
    // use still exists; otherwise their frames would wait forever.
    m_parts->http.shutdown();
}

QFuture<void> Shell::registerFonts()
{
    // The static future is started by the first call only. Every later call, from main or from
    // load, gets the same future, so the fonts are registered once.
    static const QFuture<void> registered = QtConcurrent::run([] {
        for (const char *font : { ":/assets/fonts/MaterialIcons-Regular.ttf",
                 ":/assets/fonts/MaterialIconsOutlined-Regular.ttf" }) {
            // A font that fails to load, giving a negative id, is only reported; the other one is
            // still tried.
            if (QFontDatabase::addApplicationFont(QLatin1String(font)) < 0)
                debugPrintEx(
                    QStringLiteral("-> WARNING: cannot load the icon font ") + QLatin1String(font));
        }
    });
    return registered;
}

void Shell::afterNextFrame(std::function<void()> step)
{
    // Before load there is no window to wait for, so the step is queued on the event loop instead.
    if (!m_window) {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
        return;
    }
    // SingleShotConnection runs the step for one frame only, and requestUpdate makes that frame
    // come even when nothing on the page changed.
    connect(m_window, &QQuickWindow::frameSwapped, this, std::move(step), Qt::SingleShotConnection);
    m_window->requestUpdate();
}

bool Shell::load(QQmlApplicationEngine &engine)
{
    // The QML uses the icon fonts, so their registration must finish before the engine loads
    // anything.
    registerFonts().waitForFinished();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppState::provide(engine, *m_parts->state);
    Links::provide(engine, *m_parts->links);
    MarkupLinks::provide(engine, *m_parts->markupLinks);
    // The engine takes ownership of the provider, which serves the home page's forecast view to
    // QML under the "forecast" id.
    engine.addImageProvider(
        QStringLiteral("forecast"), new ForecastImageProvider(m_parts->home->forecastView()));
    QVariantMap properties {
        { QStringLiteral("home"), QVariant::fromValue<QObject *>(m_parts->home.get()) },
        { QStringLiteral("startup"), QVariant::fromValue<QObject *>(m_parts->startup.get()) },
        { QStringLiteral("demo"), m_demo },
    };
    // Set before the window is first shown, so that it opens where it was.
    if (m_place) {
        properties.insert(QStringLiteral("x"), m_place->geometry.x());
        properties.insert(QStringLiteral("y"), m_place->geometry.y());
        properties.insert(QStringLiteral("width"), m_place->geometry.width());
        properties.insert(QStringLiteral("height"), m_place->geometry.height());
    }
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Skyfold/app/MyApp.qml")));
    // A QML error leaves no root object; main then exits with 1.
    if (engine.rootObjects().isEmpty())
        return false;
    // The root must be a window, since frames, the device pixel ratio and raising all go through
    // it.
    m_window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!m_window)
        return false;
    // The service's meteogram is mostly the narrow one: its mask is decoded
    // on another core while the first frame is drawn and the page is fetched.
    if (m_parts->source->current() == ForecastSource::Picture)
        BlendModeWidget::decodeAhead(
            servicepicture::maskFor(servicepicture::narrowWidth), m_window->devicePixelRatio());
    // A drawn meteogram is drawn for the screen the window is on; a move to
    // a screen of another scale draws it anew.
    MyHomePageState *home = m_parts->home.get();
    // Set once from the current ratio, then again on every screen change.
    home->setDevicePixelRatio(m_window->devicePixelRatio());
    connect(m_window, &QWindow::screenChanged, home,
        [this, home] { home->setDevicePixelRatio(m_window->devicePixelRatio()); });
    return true;
}

void Shell::bringToFront(const QByteArray &startupId, const QByteArray &activationToken)
{
    // Before load has a window there is nothing to bring forward, so the request is dropped.
    if (!m_window)
        return;
    debugPrintEx(
        QStringLiteral("-> Another start of the application: this window comes to the front"));
    // Before the release the window is not to be seen; it shows itself then.
    if (!m_parts->startup->launchScreenReleased())
        return;
    announceStartupId(startupId);
    // Only the minimised bit is cleared, so a maximised or full-screen state survives the restore.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    // The token from the new start is handed on with the activation request.
    requestActivation(*m_window, activationToken);
}

// The accessors return references into Parts, valid while this Shell lives.
AppState &Shell::state()
{
    return *m_parts->state;
}
Links &Shell::links()
{
    return *m_parts->links;
}
MyHomePageState &Shell::home()
{
    return *m_parts->home;
}
Startup &Shell::startup()
{
    return *m_parts->startup;
}
HttpClient &Shell::http()
{
    return m_parts->http;
}
SourceChoice &Shell::sourceChoice()
{
    return *m_parts->source;
}

} // namespace skyfold
