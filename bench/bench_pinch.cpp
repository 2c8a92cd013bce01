// Frame time while pinch-zooming a 540x660 forecast under its mask: the
// real home page in a real window (run it under Xvfb), fed touch events,
// timed from each event to the frame that shows it.
#include "app/shell.h"
#include "base/endpoints.h"
#include "bench/benchstats.h"
#include "home/homestate.h"
#include "picture/forecastview.h"
#include "tools/fakeservice/fakeservice.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Links in the two QML modules' static plugins, so the engine can resolve their imports without
// plugin files on disk.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    fake::FakeWeatherService service;
    if (!service.listen())
        return 1;
    // Starts from the default endpoints and moves only the service base and the remote settings
    // onto the local fake service, so no real network is touched.
    Endpoints endpoints = defaultEndpoints();
    endpoints.serviceBase = service.baseUrl().toString();
    endpoints.remoteSettingsUrl = service.settingsUrl();
    // The preferences live in a fresh temporary directory that is removed at exit, so every run
    // starts with no saved preferences.
    QTemporaryDir dir;
    Shell shell({ .appInfoSource = nullptr,
        .preferencesFile = dir.filePath("skyfold.conf"),
        .demo = false,
        .place = {},
        .endpoints = endpoints });
    QQmlApplicationEngine engine;
    if (!shell.load(engine))
        return 1;
    QQuickWindow *window = shell.window();
    QElapsedTimer wait;
    wait.start();
    // Waits at most 15 s for the forecast view to finish its look; past that the pinch is measured
    // anyway, on whatever the window shows.
    while (shell.home().forecastView()->look() != ForecastView::Look::Finished
        && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Half a second more of events before timing, so that work queued just after the finish does
    // not land in the first measured frames.
    QTest::qWait(500);

    QPointingDevice *touch = QTest::createTouchDevice();
    int frames = 0;
    // Counts every swapped frame; each move below waits until this count passes its value from
    // before the move.
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const QPoint centre(window->width() / 2, window->height() / 2);
    // The two fingers start 40 px apart, centred on the window.
    QPoint a = centre - QPoint(20, 0), b = centre + QPoint(20, 0);
    QTest::touchEvent(window, touch).press(0, a).press(1, b);
    QList<double> times;
    for (int i = 0; i < 240; ++i) {
        // Events 0–59 and 120–179 spread the fingers and 60–119 and 180–239 close them; each event
        // moves each finger 3 px, so the gap grows by 6 px: after 60 events it is 40 + 360 = 400
        // px, and then back to 40.
        const int step = (i / 60) % 2 == 0 ? 3 : -3; // out, in, out, in
        a -= QPoint(step, 0);
        b += QPoint(step, 0);
        const int before = frames;
        QElapsedTimer t;
        t.start();
        QTest::touchEvent(window, touch).move(0, a).move(1, b);
        // A move that brings no frame within a second is recorded as about 1000 ms, which raises
        // the median and p90 rather than being dropped.
        while (frames == before && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        times << t.nsecsElapsed() / 1e6;
    }
    QTest::touchEvent(window, touch).release(0, a).release(1, b);
    // The platform name is printed beside the figures, since frame times differ by platform.
    const double median = bench::median(times);
    std::printf("pinch-zoom frame time (%s): median %.1f ms (%.0f fps), p90 %.1f ms (target 16.7 "
                "ms, 60 fps)\n",
        qPrintable(QGuiApplication::platformName()), median, 1000.0 / median,
        bench::percentile(times, 90));
    return 0;
}
