// From a key press to the new forecast on screen, for the point and the MET
// Norway sources: the real home page in a real window against the fake
// service, with no latency and with 150 ms added to every answer. A first
// visit to a place, a return to a place seen before, and F5 while the
// forecast is unchanged.
#include "app/shell.h"
#include "base/endpoints.h"
#include "base/sourcechoice.h"
#include "bench/benchstats.h"
#include "home/homestate.h"
#include "picture/forecastview.h"
#include "tools/fakeservice/fakeservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

namespace {

// Six favourites, Gdańsk the current one; Right steps through them in name
// order and wraps.
constexpr char preferences[] = "[General]\nid=48\ncity=Гданьск (Польша)\nrow=346\ncol=210\n"
                               "adv=false\nfavorites=\"[48,47,46,49,50,51]\"\n";
constexpr int places = 6;

struct Figures
{
    QList<double> firstVisit, returnVisit, unchangedRefresh;
    int requests = 0;
};

// Sends the key and waits, asleep, for the picture it brings and the frame
// that shows it; the milliseconds from the key to that frame.
double timeToPicture(Shell &shell, Qt::Key key)
{
    QQuickWindow *window = shell.window();
    ForecastView *view = shell.home().forecastView();
    bool shown = false;
    bool drawn = false;
    const auto picture = QObject::connect(view, &ForecastView::pictureChanged, [&] {
        shown = true;
        window->update();
    });
    const auto frame
        = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { drawn = shown; });
    QElapsedTimer took;
    took.start();
    QTest::keyClick(window, key);
    while (!drawn && took.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = took.nsecsElapsed() / 1e6;
    QObject::disconnect(picture);
    QObject::disconnect(frame);
    return drawn ? ms : -1;
}

Figures measure(ForecastSource source, int latencyMs)
{
    fake::FakeWeatherService service;
    service.setLatency(latencyMs);
    if (!service.listen())
        return {};
    QTemporaryDir dir;
    // MET Norway's answers are kept on disk: a fresh cache for each run.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    QFile prefs(dir.filePath("skyfold.conf"));
    if (!prefs.open(QIODevice::WriteOnly))
        return {};
    prefs.write(preferences);
    prefs.close();
    Endpoints endpoints = defaultEndpoints();
    endpoints.serviceBase = service.baseUrl().toString();
    endpoints.pointsBase = service.baseUrl().toString();
    endpoints.metnoBase = service.metnoBase();
    endpoints.remoteSettingsUrl = service.settingsUrl();
    Shell shell({ .appInfoSource = nullptr,
        .preferencesFile = prefs.fileName(),
        .demo = false,
        .place = {},
        .endpoints = endpoints });
    shell.sourceChoice().setCommandLine(source);
    QQmlApplicationEngine engine;
    if (!shell.load(engine))
        return {};
    QQuickWindow *window = shell.window();
    window->show();
    QElapsedTimer wait;
    wait.start();
    while (shell.home().forecastView()->look() != ForecastView::Look::Finished
        && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    window->requestActivate();

    Figures f;
    for (int i = 1; i < places; ++i)
        f.firstVisit << timeToPicture(shell, Qt::Key_Right);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < places; ++i)
            f.returnVisit << timeToPicture(shell, Qt::Key_Right);
    for (int i = 0; i < 5; ++i)
        f.unchangedRefresh << timeToPicture(shell, Qt::Key_F5);
    f.requests = int(service.requests().size());
    return f;
}

void report(const char *what, int latencyMs, const QList<double> &times)
{
    std::printf("  %-28s %3d ms latency: median %6.1f ms, max %6.1f ms (%lld runs)\n", what,
        latencyMs, bench::median(times), bench::percentile(times, 100 - 1),
        qlonglong(times.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    for (const auto &[source, name] : { std::pair { ForecastSource::Point, "point" },
             std::pair { ForecastSource::Metno, "metno" } }) {
        std::printf("switching between places, %s source (%s):\n", name,
            qPrintable(QGuiApplication::platformName()));
        for (const int latency : { 0, 150 }) {
            const Figures f = measure(source, latency);
            if (f.firstVisit.isEmpty())
                return 1;
            report("first visit", latency, f.firstVisit);
            report("return to a kept place", latency, f.returnVisit);
            report("F5, forecast unchanged", latency, f.unchangedRefresh);
            std::printf("  requests in all at %d ms: %d\n", latency, f.requests);
        }
    }
    return 0;
}
