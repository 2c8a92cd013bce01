#include "app/shell.h"

#include "app/appinfo.h"
#include "app/clock.h"
#include "app/global.h"
#include "app/http.h"
#include "app/log.h"
#include "app/startup.h"
#include "home/homestate.h"

#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace skyfold {

struct Shell::Parts
{
    QNetworkAccessManager nam;
    HttpClient http{nam};
    BuildAppInfoSource buildInfo;
    AppInfoSource *appInfo = nullptr;
    std::unique_ptr<MyHomePageState> home;
    std::unique_ptr<Startup> startup;
};

Shell::Shell(Options options, QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &p = *m_parts;
    p.appInfo = options.appInfoSource ? options.appInfoSource : &p.buildInfo;
    p.home = std::make_unique<MyHomePageState>(AppState::instance(), *p.appInfo, systemClock());
    p.startup = std::make_unique<Startup>([] {}, [] {});
    p.home->setStartup(p.startup.get());
}

Shell::~Shell() = default;

void Shell::registerFonts()
{
    for (const char *font : {":/assets/fonts/MaterialIcons-Regular.woff",
                             ":/assets/fonts/MaterialIconsOutlined-Regular.woff"}) {
        if (QFontDatabase::addApplicationFont(QLatin1String(font)) < 0)
            debugPrintEx(QStringLiteral("-> WARNING: cannot load the icon font ") + QLatin1String(font));
    }
}

bool Shell::load(QQmlApplicationEngine &engine)
{
    registerFonts();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({
        {QStringLiteral("home"), QVariant::fromValue<QObject *>(m_parts->home.get())},
        {QStringLiteral("startup"), QVariant::fromValue<QObject *>(m_parts->startup.get())},
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Skyfold/app/MyApp.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    return m_window != nullptr;
}

AppState &Shell::state() { return AppState::instance(); }
MyHomePageState &Shell::home() { return *m_parts->home; }
Startup &Shell::startup() { return *m_parts->startup; }
HttpClient &Shell::http() { return m_parts->http; }

} // namespace skyfold
