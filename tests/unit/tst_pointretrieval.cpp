// The retrieval from the point API against the fake service on 127.0.0.1:
// its requests and log lines, the drawn picture in the holder, the fallback
// to the run before, and each fault's outcome.
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/remotesettings.h"
#include "base/sourcechoice.h"
#include "data/grid.h"
#include "home/homestate.h"
#include "meteogram/hourvalues.h"
#include "meteogram/meteogramdrawing.h"
#include "picture/forecastview.h"
#include "picture/servicepicture.h"
#include "retrievaltest.h"
#include "tools/fakeservice/fakeservice.h"

#include <QNetworkAccessManager>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace skyfold;
using fake::Mode;
using fake::Target;

namespace {

using test::Outcome;

Outcome retrieve(MyHomePageState &home)
{
    return test::retrieveWith(home, test::HomeStateAccess::getPoint);
}

const QDateTime newestRun(QDate(2026, 10, 31), QTime(12, 0), QTimeZone::utc());
const qint64 newestSecs = newestRun.toSecsSinceEpoch();
const qint64 previousSecs = newestSecs - 6 * 3600;

} // namespace

class TestPointRetrieval : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;
    qint64 now = (newestSecs + 5 * 3600) * 1000; // the newest run is five hours old
    std::unique_ptr<test::HomeFixture> fixture;
    MyHomePageState *home = nullptr;
    QStringList lines;
    std::unique_ptr<LogTap> tap;

    QString base() const { return service.baseUrl().toString(); }
    AppState &state() { return fixture->state; }
    QString pointLine(qint64 run) const
    {
        const GeoPoint centre = centreOf({ 406, 250 });
        return QStringLiteral("-> getPoint(um4_60):  %1/meteorograms/um4_60, %2, %3, %4")
            .arg(base(), coordinateText(centre.lat), coordinateText(centre.lon))
            .arg(run);
    }
    QByteArray postBody(qint64 run) const
    {
        const GeoPoint centre = centreOf({ 406, 250 });
        return QStringLiteral(R"({"point":{"lat":"%1","lon":"%2"},"date":%3})")
            .arg(coordinateText(centre.lat), coordinateText(centre.lon))
            .arg(run)
            .toUtf8();
    }
    QList<QByteArray> postedBodies() const
    {
        QList<QByteArray> out;
        for (const auto &r : service.requests(Target::Points)) {
            if (r.method == "POST")
                out << r.body;
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(service.listen() != 0); }

    void init()
    {
        service.reset();
        service.setModelRun(newestRun);
        // The page and the point API both on the fake service.
        fixture = std::make_unique<test::HomeFixture>(
            test::endpointsAt(base()), [this] { return now; });
        fixture->http.setTransferTimeout(1500); // only the hanging answer reaches it
        home = &fixture->home;
        state().setCityName(QStringLiteral("Варшава (Польша)"));
        state().setCityRow(QStringLiteral("406"));
        state().setCityCol(QStringLiteral("250"));
        lines.clear();
        tap = std::make_unique<LogTap>([this](const QString &l) { lines << l; });
    }

    void cleanup()
    {
        tap.reset();
        fixture.reset();
    }

    // The requests, the log and the picture: drawn at the screen's scale,
    // logged and measured in logical pixels, never cropped.
    void success_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("adsRemoved");
        QTest::newRow("1x") << 1.0 << false;
        QTest::newRow("2x, crop asked for") << 2.0 << true;
    }

    void success()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, adsRemoved);
        state().setAdsRemoved(adsRemoved);
        home->setDevicePixelRatio(ratio);
        const Outcome o = retrieve(*home);
        QVERIFY(o.finished);
        QVERIFY(!o.failed);
        QCOMPARE(lines,
            QStringList({ "-> getRuns(points):  " + base() + "/meteorograms/available",
                pointLine(newestSecs), "-> Image size: 560x820" }));
        QCOMPARE(postedBodies(), QList<QByteArray> { postBody(newestSecs) });

        QVERIFY(o.picture.drawn);
        QVERIFY(!o.picture.cropped);
        QCOMPARE(o.picture.sourceSize, meteogram::drawnSize);
        QCOMPARE(o.picture.image.devicePixelRatio(), ratio);
        QCOMPARE(o.picture.image.size(), meteogram::drawnSize * ratio);
        QCOMPARE(state().imageWidth(), 560);
        QCOMPARE(state().imageHeight(), 820);
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2026103112"));
        QCOMPARE(home->lastLoadMillis(), now);
        QCOMPARE(servicepicture::maskFor(o.picture.sourceSize.width()),
            QStringLiteral("assets/images/transp_mask.png"));
        // Its hours in words, told from the moment of the retrieval.
        QVERIFY(o.picture.hours);
        QCOMPARE(o.picture.hours->hours.size(), 48); // the horizon drawn
        QCOMPARE(o.picture.hours->hours.at(o.picture.hours->current).time, newestSecs + 5 * 3600);
        QVERIFY(o.picture.hours->summary.startsWith(QStringLiteral("Сейчас ")));
    }

    // A demonstration's meteogram names its data as test data in its title
    // line, above the first panel (42 logical pixels), and changes nothing else.
    void demonstrationTitle()
    {
        const Outcome real = retrieve(*home);
        QVERIFY(!real.failed);
        home->setTestData(true);
        const Outcome demo = retrieve(*home);
        QVERIFY(!demo.failed);
        const QImage before = real.picture.image;
        const QImage after = demo.picture.image;
        QCOMPARE(after.size(), before.size());
        int lowestChange = -1;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    lowestChange = y;
        QVERIFY(lowestChange >= 0);
        QVERIFY2(lowestChange < 42, qPrintable(QString::number(lowestChange)));
    }

    // The newest run is listed before its data are there.
    void newestRunWithoutData()
    {
        service.setMode(Target::Points, Mode::NewestEmpty);
        const Outcome o = retrieve(*home);
        QVERIFY(!o.failed);
        QCOMPARE(lines,
            QStringList({ "-> getRuns(points):  " + base() + "/meteorograms/available",
                pointLine(newestSecs),
                "-> WARNING: No data in the point API answer for run "
                    + QString::number(newestSecs),
                pointLine(previousSecs), "-> Image size: 560x820" }));
        QCOMPARE(
            postedBodies(), (QList<QByteArray> { postBody(newestSecs), postBody(previousSecs) }));
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2026103106"));
    }

    // Each fault on a first retrieval, and after a success: a failure keeps
    // the earlier picture and its sizes and load time; a first failure ends
    // with an error.
    void faults_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("line"); // the line that tells why
        QTest::addColumn<int>("posts");
        const QString runsError
            = "<!> Error during HTTP request: %1/meteorograms/available answered HTTP %2";
        QTest::newRow("abroad") << int(Mode::Abroad) << true << runsError.arg("%BASE%").arg(502)
                                << 0;
        QTest::newRow("500") << int(Mode::ServerError) << true << runsError.arg("%BASE%").arg(500)
                             << 0;
        QTest::newRow("hang") << int(Mode::Hang) << true
                              << "<!> Error during HTTP request: Transfer timed out after" << 0;
        QTest::newRow("truncated")
            << int(Mode::Truncated) << true << "<!> Error during HTTP request: " << 0;
        QTest::newRow("garbage") << int(Mode::Garbage) << true
                                 << "-> WARNING: No um4_60 run in the point API's list: not JSON"
                                 << 0;
        QTest::newRow("empty-runs") << int(Mode::EmptyRuns) << true
                                    << "-> WARNING: No um4_60 run in the point API's list" << 0;
        QTest::newRow("null-series")
            << int(Mode::NullSeries) << false << "-> Image size: 560x820" << 1;
        QTest::newRow("fill-values")
            << int(Mode::FillValues) << false << "-> Image size: 560x820" << 1;
        QTest::newRow("nan-tokens")
            << int(Mode::NanTokens) << false << "-> Image size: 560x820" << 1;
    }

    void faults()
    {
        QFETCH(int, mode);
        QFETCH(bool, fails);
        QFETCH(QString, line);
        QFETCH(int, posts);
        line.replace("%BASE%", base());
        const auto hasLine = [this, &line] {
            return std::any_of(lines.begin(), lines.end(),
                [&line](const QString &l) { return l.startsWith(line); });
        };

        QVERIFY(service.setMode(Target::Points, Mode(mode)));
        const Outcome first = retrieve(*home);
        QVERIFY(first.finished);
        QCOMPARE(first.failed, fails);
        QVERIFY2(hasLine(), qPrintable(lines.join('\n')));
        QCOMPARE(postedBodies().size(), posts);
        QCOMPARE(home->lastLoadMillis(), fails ? 0 : now);
        if (!fails)
            return;

        service.setMode(Target::Points, Mode::Ok);
        const Outcome success = retrieve(*home);
        QVERIFY(!success.failed);
        const qint64 loaded = now;
        now += 3600'000;
        lines.clear();
        QVERIFY(service.setMode(Target::Points, Mode(mode)));
        home->refresh(); // F5: the kept answer alone would ask nothing
        const Outcome after = retrieve(*home);
        QVERIFY(!after.failed);
        QVERIFY2(hasLine(), qPrintable(lines.join('\n')));
        QVERIFY(after.picture.drawn);
        QCOMPARE(after.picture.image, success.picture.image);
        QCOMPARE(home->lastLoadMillis(), loaded);
        QCOMPARE(state().imageWidth(), 560);
        QVERIFY(!lines.join('\n').contains("-> Image size"));
    }

    // What cannot have changed is not asked again: a return to a place costs
    // no request and no drawing, F5 asks only the run list while the run is
    // unchanged, and a newer run is fetched once it can be out.
    void keptBetweenRebuilds()
    {
        now = (newestSecs + 4 * 3600) * 1000; // listed; the next run is not due
        const auto goTo = [this](const char *name, const char *row, const char *col) {
            state().setCityName(QString::fromUtf8(name));
            state().setCityRow(QString::fromLatin1(row));
            state().setCityCol(QString::fromLatin1(col));
            lines.clear();
        };
        const Outcome warsaw = retrieve(*home);
        QVERIFY(!warsaw.failed);
        goTo("Гданьск (Польша)", "346", "210");
        QVERIFY(!retrieve(*home).failed);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith("-> Runs of um4_60 kept from "));
        QVERIFY(lines.at(1).startsWith("-> getPoint(um4_60):  "));
        QCOMPARE(service.requests(Target::Points).size(), 3);

        goTo("Варшава (Польша)", "406", "250");
        now += 2 * 3600 * 1000;
        const Outcome back = retrieve(*home);
        QVERIFY(!back.failed);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith(", newest " + QString::number(newestSecs)));
        QCOMPARE(lines.at(1),
            QStringLiteral("-> Point forecast kept: um4_60, run %1, row 406, col 250")
                .arg(newestSecs));
        QCOMPARE(lines.at(2), QStringLiteral("-> Image size: 560x820"));
        QCOMPARE(service.requests(Target::Points).size(), 3);
        QCOMPARE(back.picture.image.cacheKey(), warsaw.picture.image.cacheKey());
        // The kept drawing's hours lie where they were; the hour now has moved on.
        QVERIFY(back.picture.hours && warsaw.picture.hours);
        QCOMPARE(back.picture.hours->hours.size(), warsaw.picture.hours->hours.size());
        QCOMPARE(back.picture.hours->hours.last().x, warsaw.picture.hours->hours.last().x);
        QCOMPARE(back.picture.hours->current, warsaw.picture.hours->current + 2);
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2026103112"));

        // F5 with the run unchanged: one round trip, the kept drawing.
        home->refresh();
        lines.clear();
        const Outcome refreshed = retrieve(*home);
        QCOMPARE(lines.value(0), "-> getRuns(points):  " + base() + "/meteorograms/available");
        QCOMPARE(service.requests(Target::Points).size(), 4);
        QCOMPARE(refreshed.picture.image.cacheKey(), warsaw.picture.image.cacheKey());

        // The next run can be out: asked, and its answer fetched and drawn.
        const QDateTime next = newestRun.addSecs(6 * 3600);
        service.setModelRun(next);
        now = (next.toSecsSinceEpoch() + 3 * 3600) * 1000;
        lines.clear();
        const Outcome newer = retrieve(*home);
        QVERIFY(!newer.failed);
        QCOMPARE(lines.value(1), pointLine(next.toSecsSinceEpoch()));
        QCOMPARE(postedBodies().last(), postBody(next.toSecsSinceEpoch()));
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2026103118"));
        QVERIFY(newer.picture.image.cacheKey() != warsaw.picture.image.cacheKey());
    }

    // After a switch from the picture flow, a failure does not bring the
    // downloaded picture back: it may be the service's advertisement.
    void failureAfterADownloadedPicture()
    {
        bool downloaded = false;
        [](MyHomePageState &h, bool &done) -> QCoro::Task<> {
            done = (co_await (h.*test::HomeStateAccess::getPage)(nullptr)).has_value();
        }(*home, downloaded);
        QTRY_VERIFY(downloaded);
        QVERIFY(home->forecastImage().hasImage());
        service.setMode(Target::Points, Mode::Abroad);
        QVERIFY(retrieve(*home).failed);
    }

    // Only a run that answered without data sends the retrieval on to the
    // run before; any other failure of the newest run ends it.
    void fallBackOnlyWithoutData_data()
    {
        QTest::addColumn<int>("mode"); // of the newest run's answer
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("line");
        QTest::newRow("no data") << int(Mode::NewestEmpty) << 2
                                 << "-> WARNING: No data in the point API answer for run ";
        QTest::newRow("502") << int(Mode::Abroad) << 1
                             << "<!> Error during HTTP request: %BASE%/meteorograms/um4_60 "
                                "answered HTTP 502";
        QTest::newRow("never answers")
            << int(Mode::Hang) << 1 << "<!> Error during HTTP request: Transfer timed out";
        QTest::newRow("cut short")
            << int(Mode::Truncated) << 1 << "<!> Error during HTTP request: ";
        QTest::newRow("not JSON") << int(Mode::Garbage) << 1
                                  << "-> WARNING: Unusable point API answer for run ";
    }

    void fallBackOnlyWithoutData()
    {
        QFETCH(int, mode);
        QFETCH(int, posts);
        QFETCH(QString, line);
        line.replace("%BASE%", base());
        // The run list answers; then the fault, for one answer only: the run
        // before would answer well.
        connect(&service, &fake::FakeWeatherService::requestReceived, this,
            [this, mode](const fake::RequestRecord &r) {
                if (r.path.endsWith("/available"))
                    service.setMode(Target::Points, Mode(mode), 1);
            });
        const Outcome o = retrieve(*home);
        disconnect(&service, nullptr, this, nullptr);
        QVERIFY(o.finished);
        QCOMPARE(postedBodies().size(), posts);
        QCOMPARE(o.failed, posts == 1);
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                     [&line](const QString &l) { return l.startsWith(line); }),
            qPrintable(lines.join('\n')));
        QCOMPARE(lines.filter(QRegularExpression("^<!> ")).size(),
            mode == int(Mode::NewestEmpty) || mode == int(Mode::Garbage) ? 0 : 1);
    }

    // However slowly the service answers, one deadline bounds the whole
    // retrieval, the run list included.
    void oneDeadline()
    {
        const int deadline = 3000;
        fixture->http.setDeadline(deadline);
        // The run list takes half the deadline; the meteogram would take minutes.
        service.setSlowInterval(std::max(1, int(deadline / 2 / service.runsBody().size())));
        service.setMode(Target::Points, Mode::Slow);
        QElapsedTimer took;
        took.start();
        const Outcome o = retrieve(*home);
        QVERIFY(o.finished);
        QVERIFY(o.failed);
        QCOMPARE(postedBodies().size(), 1);
        QCOMPARE(lines.filter(QRegularExpression("^<!> ")),
            QStringList { "<!> Error during HTTP request: Retrieval timed out after 3 s" });
        // Each request on a deadline of its own would take at least 2.5 times it.
        QVERIFY2(took.elapsed() < 2 * deadline, qPrintable(QString::number(took.elapsed())));
    }

    // A forecast far from now is drawn, with a warning.
    void answerFarFromNow()
    {
        now += 20 * 24 * 3600 * 1000LL;
        QVERIFY(!retrieve(*home).failed);
        QVERIFY2(lines.contains("-> WARNING: Point API: The answer for run "
                     + QString::number(newestSecs)
                     + " starts at 2026-10-31 13:00 UTC, more than 10 days from now"),
            qPrintable(lines.join('\n')));
    }

    // A city whose cell is not a number asks nothing of the service.
    void cityWithoutCell()
    {
        state().setCityRow(QStringLiteral("x"));
        const Outcome o = retrieve(*home);
        QVERIFY(o.failed);
        QCOMPARE(
            lines, QStringList { "-> WARNING: No grid cell for the point API: row x, col 250" });
        QVERIFY(service.requests(Target::Points).isEmpty());
    }

    // The rebuild picks the source in effect; a newer retrieval gives up a
    // point retrieval still under way, which then shows nothing.
    void rebuildUsesTheSourceAndCancels()
    {
        SourceChoice &choice = fixture->source;
        state().setPrefsLoaded(true);
        state().setPackageInfoLoaded(true);
        state().setRemoteSettings(QJsonObject());
        RemoteSettings remote(
            state(), fixture->endpoints, fixture->http, fixture->info, [](auto) {});
        remote.setSourceChoice(&choice);
        connect(&choice, &SourceChoice::changed, home, &MyHomePageState::reload);

        service.setMode(Target::Points, Mode::Hang, 1);
        const int before = home->retrievalsStarted();
        remote.arrive(QStringLiteral(R"({"source":"point"})"));
        QCOMPARE(home->retrievalsStarted(), before + 1);
        QVERIFY(lines.contains("-> New source: point"));
        QTRY_COMPARE(service.requests(Target::Points).size(), 1); // the hanging run list
        home->reload();
        QTRY_COMPARE(home->forecastView()->look(), ForecastView::Look::Finished);
        QCOMPARE(home->forecastView()->pictureSize(), meteogram::drawnSize);
        QVERIFY(service.requests(Target::Page).isEmpty());
        QVERIFY(!lines.join('\n').contains("<!>"));
        QCOMPARE(lines.filter("-> Image size").size(), 1);
    }

    // The picture on screen is drawn again, from the answer already had,
    // for a new canvas or scale; one that changed while the retrieval was
    // under way is drawn for the new one as soon as the retrieval ends.
    void drawnAgainForTheCanvas()
    {
        fixture->source.setCommandLine(ForecastSource::Point);
        state().setPrefsLoaded(true);
        state().setPackageInfoLoaded(true);
        home->reload();
        const int started = home->retrievalsStarted();
        home->setForecastCanvas(700.6, 500, {});
        QTRY_COMPARE(home->forecastView()->look(), ForecastView::Look::Finished);
        QCOMPARE(home->forecastView()->pictureSize(), QSize(700, 500));
        QCOMPARE(lines.filter("-> Image size").join('\n'),
            QStringLiteral("-> Image size: 560x820\n-> Image size: 700x500"));
        const qsizetype asked = service.requests().size();

        lines.clear();
        home->setForecastCanvas(600, 800, { QVariant(QRectF(520, 740, 56, 56)) });
        QCOMPARE(home->forecastCanvas().covered, QList<QRect> { QRect(520, 740, 56, 56) });
        home->setForecastCanvas(600, 800, { QVariant(QRectF(520, 740, 56, 56)) });
        home->setForecastCanvas(0, 0, {}); // a hidden area
        home->setDevicePixelRatio(2.0);
        QCOMPARE(lines.filter("-> Image size"),
            QStringList({ "-> Image size: 600x800", "-> Image size: 600x800" }));
        QCOMPARE(home->forecastView()->picture().devicePixelRatio(), 2.0);
        QCOMPARE(home->forecastView()->pictureSize(), QSize(600, 800));
        QCOMPARE(service.requests().size(), asked);
        QCOMPARE(home->retrievalsStarted(), started);
        QVERIFY(!lines.join('\n').contains("-> Point forecast kept"));

        // While a newer retrieval runs, the picture about to give way is not
        // drawn again: the retrieval draws once, for the newest canvas.
        service.setMode(Target::Points, Mode::Hang, 1);
        home->refresh();
        QTRY_COMPARE(service.requests().size(), asked + 1); // the hanging run list
        lines.clear();
        home->setForecastCanvas(500, 400, {});
        home->setDevicePixelRatio(1.0);
        QVERIFY(lines.filter("-> Image size").isEmpty());
        home->reload(); // gives up the hanging one; the answer is kept
        QTRY_COMPARE(home->forecastView()->pictureSize(), QSize(500, 400));
        QCOMPARE(lines.filter("-> Image size"), QStringList { "-> Image size: 500x400" });
    }
};

QTEST_MAIN(TestPointRetrieval)
#include "tst_pointretrieval.moc"
