#pragma once

// A home page with every part it works with, built without a window or QML:
// for the tests and benchmarks of the core. The application's own wiring is
// the Shell's; this holds only what the page needs to exist.
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/sourcechoice.h"
#include "base/startup.h"
#include "home/catalogue.h"
#include "home/citychooser.h"
#include "home/homestate.h"
#include "home/links.h"
#include "home/mainmenu.h"
#include "home/preferences.h"
#include "tests/fakeappinfo.h"
#include "tests/fakelauncher.h"
#include "tools/fakeservice/fakeservice.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace skyfold::test {

// Application information that never arrives.
using NoInfo = FakeAppInfo;

// The given service base for every address the page asks (service page,
// picture template, point API, MET Norway).
inline Endpoints endpointsAt(const QString &base)
{
    Endpoints endpoints = defaultEndpoints();
    endpoints.serviceBase = base;
    endpoints.pointsBase = base;
    endpoints.metnoBase = base + QLatin1String(fake::metnoPath);
    return endpoints;
}

class HomeFixture
{
public:
    explicit HomeFixture(
        const Endpoints &endpoints = defaultEndpoints(), Clock clock = systemClock())
        : endpoints(endpoints)
        , state(endpoints)
        , links(endpoints, launcher)
        , preferences(state, dir.filePath(QStringLiteral("skyfold.conf")))
        , menu(state, catalogue, links)
        , home(HomeCollaborators { state, endpoints, http, info, preferences, catalogue, menu,
                   chooser, source, startup },
              std::move(clock))
    {
        menu.setSourceChoice(&source);
        // Never the user's own cache folder.
        home.setMetnoCacheDirectory(dir.filePath(QStringLiteral("cache")));
    }

    const Endpoints endpoints;
    QTemporaryDir dir;
    AppState state;
    QNetworkAccessManager nam;
    HttpClient http { nam };
    NoInfo info;
    FakeLauncher launcher;
    Links links;
    Preferences preferences;
    Catalogue catalogue { state };
    CityChooserModel chooser { state };
    MainMenu menu;
    SourceChoice source { ForecastSource::Picture };
    Startup startup { [] {}, [] {} };
    MyHomePageState home;
};

} // namespace skyfold::test
