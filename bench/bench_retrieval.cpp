// One whole retrieval (service page, picture download, decode, crop, PNG)
// against the fake weather service on 127.0.0.1, and the resident memory
// after 100 of them; the page scan of large pages, and the longest the event
// loop stalls while a 10 MB page is refused; then one whole retrieval from
// the point API (run list, POST, parse, draw, PNG) at 1x and 2x.
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "bench/benchstats.h"
#include "data/servicepage.h"
#include "home/homestate.h"
#include "tests/homefixture.h"
#include "tests/homestateaccess.h"
#include "tools/fakeservice/fakeservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace skyfold;

namespace {

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs one retrieval to its end; false when it failed.
bool retrieve(MyHomePageState &home, bool point = false)
{
    bool done = false, ok = false;
    [](MyHomePageState &h, bool p, bool &d, bool &o) -> QCoro::Task<> {
        try {
            // Each awaited on its own: GCC 12 destroys a task chosen by ?: twice.
            if (p)
                o = (co_await (h.*test::HomeStateAccess::getPoint)(nullptr)).has_value();
            else
                o = (co_await (h.*test::HomeStateAccess::getPage)(nullptr)).has_value();
        } catch (const std::exception &) { }
        d = true;
    }(home, point, done, ok);
    while (!done) // NOLINT(bugprone-infinite-loop): the coroutine above sets it
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return ok;
}

// The service page padded with an HTML comment to `size` bytes, as the
// fake service's big page is.
QByteArray paddedPage(const QByteArray &page, qint64 size)
{
    QByteArray body = page + "<!-- ";
    body.append(QByteArray(size - body.size() - 5, 'x'));
    return body + " -->\n";
}

// Median of five scans; -1 when the run is not found.
double scanMs(const QByteArray &body)
{
    QList<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const auto page = parseServicePage(body, QStringLiteral("text/html; charset=ISO-8859-2"));
        if (!page || page->runStamp.size() != 10)
            return -1;
        times << t.nsecsElapsed() / 1e6;
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    fake::FakeWeatherService service;
    if (!service.listen())
        return 1;
    // The page, the picture and the point API all on the fake service.
    test::HomeFixture fixture(test::endpointsAt(service.baseUrl().toString()));
    AppState &state = fixture.state;
    MyHomePageState &home = fixture.home;
    state.setAdsRemoved(true);

    if (!retrieve(home)) // warms the service's picture cache
        return 1;
    const double afterFirst = rssMb();
    QList<double> times;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        if (!retrieve(home))
            return 1;
        times << t.nsecsElapsed() / 1e6;
    }
    const double afterHundred = rssMb();
    std::printf(
        "one retrieval against the fake service: median %.1f ms (target 30 ms), p90 %.1f ms\n",
        bench::median(times), bench::percentile(times, 90));
    std::printf("resident memory: %.1f MB after the first retrieval, %.1f MB after 100 more "
                "(growth %.1f MB, target under 5 MB)\n",
        afterFirst, afterHundred, afterHundred - afterFirst);

    // The page scan on its own, on the user-interface thread in the
    // application: the real page, the largest accepted and a 10 MB one.
    const QByteArray page = service.pageBody(339, 241);
    std::printf("page scan: %.2f ms for the real page (%.0f KB), %.1f ms at the 4 MiB limit, "
                "%.1f ms for a 10 MB page (target 50 ms)\n",
        scanMs(page), page.size() / 1024.0, scanMs(paddedPage(page, maxServicePageBytes)),
        scanMs(paddedPage(page, fake::FakeWeatherService::bigBodyBytes)));

    // A 10 MB page through the whole path: the longest gap between two turns
    // of the event loop. The service runs on a thread of its own here, so
    // that its building and sending of the page do not count.
    std::atomic<quint16> bigPort { 0 };
    QThread *serverThread = QThread::create([&bigPort] {
        fake::FakeWeatherService big;
        big.setMode(fake::Target::Page, fake::Mode::Big);
        bigPort = big.listen();
        QEventLoop loop;
        loop.exec(); // until the thread is told to quit
    });
    serverThread->start();
    while (bigPort == 0)
        QThread::msleep(5);
    test::HomeFixture big(
        test::endpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(int(bigPort))));
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    ticker.start(0);
    sinceTick.start();
    QElapsedTimer whole;
    whole.start();
    const bool refused = !retrieve(big.home);
    ticker.stop();
    serverThread->quit();
    serverThread->wait();
    delete serverThread;
    std::printf(
        "10 MB service page: %s after %.0f ms; longest event-loop stall %.1f ms (target 50 ms)\n",
        refused ? "refused" : "NOT refused", whole.nsecsElapsed() / 1e6, longestGapNs / 1e6);
    if (!refused)
        return 1;
    state.setCityName(QStringLiteral("Варшава (Польша)"));
    state.setCityRow(QStringLiteral("406"));
    state.setCityCol(QStringLiteral("250"));
    {
        // What the fake service itself spends on one answer, which the
        // figures below include (it runs in this process).
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10; ++i)
            service.pointBody(52.2058, 21.0329, service.modelRun().toSecsSinceEpoch());
        std::printf("the fake's point answer takes %.1f ms to make\n", t.nsecsElapsed() / 1e7);
    }
    for (const qreal ratio : { 1.0, 2.0 }) {
        home.setDevicePixelRatio(ratio);
        if (!retrieve(home, true))
            return 1;
        QList<double> pointTimes;
        for (int i = 0; i < 51; ++i) {
            QElapsedTimer t;
            t.start();
            if (!retrieve(home, true))
                return 1;
            pointTimes << t.nsecsElapsed() / 1e6;
        }
        std::printf("one point retrieval against the fake service, drawn at %.0fx: median %.1f ms, "
                    "p90 %.1f ms\n",
            ratio, bench::median(pointTimes), bench::percentile(pointTimes, 90));
    }
    return 0;
}
