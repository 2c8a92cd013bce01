// The retrieval from MET Norway against the fake service on 127.0.0.1: what
// it asks and how, the kept answer and its Expires, each answer's outcome,
// and the auto source's fall-back from the point API.
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/sourcechoice.h"
#include "data/metnoanswer.h"
#include "demo/metnoapi.h"
#include "home/homestate.h"
#include "meteogram/meteogramdrawing.h"
#include "picture/forecastview.h"
#include "retrievaltest.h"
#include "sources/metnocache.h"
#include "tools/fakeservice/fakeservice.h"

#include <QDir>
#include <QtTest>

using namespace skyfold;
using fake::Mode;
using fake::Target;

class TestMetnoRetrieval : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;
    qint64 now = 0;
    std::unique_ptr<test::HomeFixture> fixture;
    MyHomePageState *home = nullptr;
    QStringList lines;
    std::unique_ptr<LogTap> tap;

    AppState &state() { return fixture->state; }
    // Kaliningrad's cell centre, as the point source posts it.
    QString address() const
    {
        return service.metnoBase() + QStringLiteral("/complete?lat=54.6227&lon=20.5742");
    }
    QString cacheFile() const
    {
        return fixture->dir.filePath(QStringLiteral("cache/metno-54.6227_20.5742"));
    }
    test::Outcome metno() { return test::retrieveWith(*home, test::HomeStateAccess::getMetno); }
    test::Outcome autoSource() { return test::retrieveWith(*home, test::HomeStateAccess::getAuto); }

    HttpResponse ask(const QString &url, const HttpHeaders &headers)
    {
        QNetworkAccessManager nam;
        HttpClient http(nam);
        HttpResponse response;
        bool done = false;
        [](HttpClient &h, QString u, HttpHeaders hd, HttpResponse &r, bool &d) -> QCoro::Task<> {
            r = co_await h.getWithHeaders(QUrl(u), hd);
            d = true;
        }(http, url, headers, response, done);
        if (!QTest::qWaitFor([&done] { return done; }, 10000))
            qWarning("no answer");
        return response;
    }

private slots:
    void initTestCase() { QVERIFY(service.listen() != 0); }

    void init()
    {
        service.reset();
        now = QDateTime::currentMSecsSinceEpoch();
        fixture = std::make_unique<test::HomeFixture>(
            test::endpointsAt(service.baseUrl().toString()), [this] { return now; });
        fixture->http.setTransferTimeout(1500); // only the hanging answers reach it
        home = &fixture->home;
        state().setCityName(QStringLiteral("Калининград (РФ)"));
        state().setCityRow(QStringLiteral("339"));
        state().setCityCol(QStringLiteral("241"));
        lines.clear();
        tap = std::make_unique<LogTap>([this](const QString &l) { lines << l; });
    }

    void cleanup()
    {
        tap.reset();
        fixture.reset();
    }

    // One GET with our User-Agent and a point of 4 decimals; the answer is
    // drawn, logged and kept with its Expires and Last-Modified.
    void success()
    {
        const test::Outcome o = metno();
        QVERIFY(!o.failed);
        QCOMPARE(o.picture.sourceSize, meteogram::drawnSize);
        const QList<fake::RequestRecord> asked = service.requests(Target::Metno);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].query, QStringLiteral("lat=54.6227&lon=20.5742"));
        QCOMPARE(asked[0].userAgent, Endpoints::metnoUserAgent());
        QVERIFY(asked[0].userAgent.startsWith("skyfold/"));
        QVERIFY(asked[0].ifModifiedSince.isEmpty());
        QCOMPARE(lines,
            QStringList({ "-> getForecast(metno):  " + address(), "-> Image size: 560x820" }));
        QVERIFY(QFile::exists(cacheFile()));
        QVERIFY(service.requests(Target::Points).isEmpty());
    }

    // Before Expires nothing is asked; after it, If-Modified-Since, and a
    // 304 draws the kept answer; a newer forecast replaces it.
    void keptAnswer()
    {
        service.setMetnoExpiry(1800);
        QVERIFY(!metno().failed);
        const qsizetype afterFirst = lines.size();
        now += 29 * 60 * 1000;
        QVERIFY(!metno().failed);
        QCOMPARE(service.requests(Target::Metno).size(), 1);
        const QStringList second = lines.mid(afterFirst);
        QCOMPARE(second.size(), 2);
        QVERIFY2(second[0].startsWith("-> getForecast(metno): kept answer, fresh until ")
                && second[0].endsWith(":  " + address()),
            qPrintable(second[0]));

        now += 2 * 60 * 1000;
        lines.clear();
        QVERIFY(!metno().failed);
        QList<fake::RequestRecord> asked = service.requests(Target::Metno);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].ifModifiedSince, httpDate(demo::metnoapi::updatedAt(service.modelRun())));
        QCOMPARE(lines,
            QStringList({ "-> getForecast(metno):  " + address(),
                "-> getForecast(metno): not modified, the kept answer",
                "-> Image size: 560x820" }));
        QCOMPARE(home->forecastImage().sourceSize(), meteogram::drawnSize);

        // A new run is a new answer.
        now += 3600 * 1000;
        service.setModelRun(service.modelRun().addSecs(6 * 3600));
        lines.clear();
        QVERIFY(!metno().failed);
        QCOMPARE(service.requests(Target::Metno).size(), 3);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(state().forecastRunStamp(),
            demo::metnoapi::updatedAt(service.modelRun()).toString("yyyyMMddHH"));
    }

    // A kept file that is cut, altered or not ours is removed and never
    // drawn: the service is asked afresh, without If-Modified-Since.
    void damagedKeptAnswer_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("cut") << 0;
        QTest::newRow("a byte changed") << 1;
        QTest::newRow("not ours") << 2;
    }

    void damagedKeptAnswer()
    {
        QFETCH(int, damage);
        QVERIFY(!metno().failed);
        QFile file(cacheFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray data = file.readAll();
        file.close();
        if (damage == 0)
            data.chop(100);
        else if (damage == 1)
            data[data.size() - 50] = data[data.size() - 50] == '1' ? '2' : '1';
        else
            data = "{\"properties\":{}}";
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();

        lines.clear();
        QVERIFY(!metno().failed);
        QCOMPARE(lines.filter("-> WARNING: Discarding the kept MET Norway answer").size(), 1);
        const QList<fake::RequestRecord> asked = service.requests(Target::Metno);
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[1].ifModifiedSince.isEmpty());
        // And kept whole again.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 10000);
    }

    // The cache keeps the points asked most recently, not every point ever.
    void boundedCache()
    {
        const MetnoCache cache(fixture->dir.filePath(QStringLiteral("bounded")));
        for (int i = 0; i < MetnoCache::maxEntries + 5; ++i)
            QVERIFY(cache.store(QString::number(50 + i * 0.01, 'f', 4), QStringLiteral("20.0000"),
                { QByteArray(1000, 'x'), {}, {} }));
        QCOMPARE(QDir(cache.directory()).entryList(QDir::Files).size(), MetnoCache::maxEntries);
        // The newest is there.
        QVERIFY(cache.load(QString::number(50 + (MetnoCache::maxEntries + 4) * 0.01, 'f', 4),
            QStringLiteral("20.0000")));
    }

    // Each answer: 203 is used with a warning, 403, 429 and 5xx fail with
    // the status named, broken bodies fail with their reason; no failure
    // is kept.
    void answers_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("logged");
        QTest::newRow("203") << Mode::Deprecated << true
                             << "-> WARNING: MET Norway answered HTTP 203: this product is "
                                "deprecated and will be withdrawn: %1";
        QTest::newRow("403") << Mode::Forbidden << false
                             << "<!> Error during HTTP request: %1 answered HTTP 403";
        QTest::newRow("429") << Mode::Throttled << false
                             << "<!> Error during HTTP request: %1 answered HTTP 429";
        QTest::newRow("500") << Mode::ServerError << false
                             << "<!> Error during HTTP request: %1 answered HTTP 500";
        QTest::newRow("garbage") << Mode::Garbage << false
                                 << "-> WARNING: Unusable MET Norway answer: not JSON: ";
        QTest::newRow("truncated") << Mode::Truncated << false << "<!> Error during HTTP request: ";
        QTest::newRow("hang") << Mode::Hang << false
                              << "<!> Error during HTTP request: Transfer timed out after 1.5 s "
                                 "without data";
    }

    void answers()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, drawn);
        QFETCH(QString, logged);
        QVERIFY(service.setMode(Target::Metno, mode));
        const test::Outcome o = metno();
        QCOMPARE(!o.failed, drawn);
        const QString line = logged.arg(address());
        QVERIFY2(lines.size() >= 2 && lines[1].startsWith(line), qPrintable(lines.join('\n')));
        QCOMPARE(QFile::exists(cacheFile()), drawn);
        QCOMPARE(home->forecastImage().hasImage(), drawn);
    }

    // The fake refuses what the service refuses (no User-Agent of ours, a
    // point of 5 decimals) and answers in the recorded shape, with Expires,
    // Last-Modified and 304.
    void fakeService()
    {
        const HttpHeaders ours { { "User-Agent", Endpoints::metnoUserAgent() } };
        QCOMPARE(ask(address(), {}).status, 403);
        QCOMPARE(ask(service.metnoBase() + "/complete?lat=54.62271&lon=20.5742", ours).status, 403);
        const HttpResponse ok = ask(address(), ours);
        QCOMPARE(ok.status, 200);
        QVERIFY(parseHttpDate(ok.header("Expires")).isValid());
        const QByteArray modified = ok.header("Last-Modified");
        QCOMPARE(parseHttpDate(modified), demo::metnoapi::updatedAt(service.modelRun()));
        const auto parsed = metno::parseForecast(ok.body);
        QVERIFY2(parsed, qPrintable(parsed.error()));
        // 66 hourly steps, of which the first 61 are within 60 hours.
        QCOMPARE(parsed->get(hourly::Series::AirTemperature)->values.size(), 61);
        QVERIFY(ok.body.contains(R"("next_6_hours")"));
        const HttpResponse same
            = ask(address(), ours + HttpHeaders { { "If-Modified-Since", modified } });
        QCOMPARE(same.status, 304);
        QVERIFY(same.body.isEmpty());
    }

    // auto: the point API first; MET Norway when it refuses, cannot be
    // reached or has no run, announced once, and from then on only MET
    // Norway. A problem the point source gets over itself changes nothing.
    void autoFallBack_data()
    {
        QTest::addColumn<Mode>("pointMode");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("502 abroad") << Mode::Abroad << true;
        QTest::newRow("500") << Mode::ServerError << true;
        QTest::newRow("timeout") << Mode::Hang << true;
        QTest::newRow("no um4_60 run") << Mode::EmptyRuns << true;
        QTest::newRow("ok") << Mode::Ok << false;
        QTest::newRow("newest run empty, the one before not") << Mode::NewestEmpty << false;
    }

    void autoFallBack()
    {
        QFETCH(Mode, pointMode);
        QFETCH(bool, fallsBack);
        fixture->source.applySettingsValue(QJsonValue(QStringLiteral("auto")));
        QVERIFY(service.setMode(Target::Points, pointMode));
        lines.clear();
        const test::Outcome o = autoSource();
        QVERIFY(!o.failed);
        QCOMPARE(o.picture.sourceSize, meteogram::drawnSize);
        QCOMPARE(lines.count("-> New source: metno"), fallsBack ? 1 : 0);
        QCOMPARE(service.requests(Target::Metno).size(), fallsBack ? 1 : 0);
        if (!fallsBack)
            return;
        // The point API's failure, then the switch, then MET Norway.
        const qsizetype switched = lines.indexOf("-> New source: metno");
        QVERIFY(switched > 0);
        QCOMPARE(lines[switched + 1], "-> getForecast(metno):  " + address());

        // The next rebuild asks MET Norway only (its kept answer here).
        const qsizetype pointAsked = service.requests(Target::Points).size();
        now += 3600 * 1000;
        QVERIFY(!autoSource().failed);
        QCOMPARE(service.requests(Target::Points).size(), pointAsked);
        QCOMPARE(service.requests(Target::Metno).size(), 2);
        QCOMPARE(lines.count("-> New source: metno"), 1);
    }
};

QTEST_MAIN(TestMetnoRetrieval)
#include "tst_metnoretrieval.moc"
