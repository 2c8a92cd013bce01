// The fake weather service as a client of it sees it: the shapes of the
// page, the pictures, the point API and the settings document, and every
// fault mode.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <memory>

#include "data/grid.h"
#include "data/pointanswer.h"
#include "demo/picturelayout.h"
#include "demo/weather.h"
#include "tools/fakeservice/fakeservice.h"

using namespace skyfold::fake;

namespace {

// What one request yields. status stays 0 when no HTTP status line arrives, which is what the hang
// rows expect.
struct Result
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // The raw header bytes, compared exactly, charset parameter included.
    QByteArray contentType;
};

// How faults() judges a reply body, one value per kind of fault outcome.
enum class Expect {
    SameAsOk, // the body an ok answer carries
    UnknownLabel, // that body under a charset label no decoder knows
    NotInflated, // the client gave up inflating: far less than the 64 MiB

    Half, // the first half of it
    Empty,
    HtmlPage, // an HTML page that is not the service page
    NotImage,
    HugeImage, // header says 20000x20000, nothing decodes
    BigPage,
    BigSettings,
    BigPicture,
    Windows1251,
    InvalidUtf8,
    NotJson,
    JsonArray,
    UpdateUrlTrue,
    Nothing, // no answer at all
};

// What a point API answer parses to.
enum class Parsed {
    Runs, // the run list, newest = the configured run
    NoUm4Runs, // a run list with an empty um4_60 list
    Data, // a forecast with data
    NoData, // a forecast with every series absent
    NullSeries, // 15 series absent, the rest with data
    MoreFills, // more missing cloud bases and visibilities than an ok answer
    NanTokens, // not JSON, but a forecast with NaN where the tokens stand
    Big, // 10 MiB that still parse as a forecast
    Failure, // nothing the parser takes
};

using skyfold::hourly::Series;

// Counts NaN values across the series that are present. An absent series adds nothing, so the
// count measures fill values, not missing series. Example: present series holding 3 NaN and 0 NaN
// plus one absent series give 3.
int missingCount(const skyfold::hourly::Forecast &f)
{
    int n = 0;
    for (const auto &s : f.series) {
        if (s)
            n += int(std::count_if(
                s->values.begin(), s->values.end(), [](double v) { return std::isnan(v); }));
    }
    return n;
}

} // namespace

// The enums become QTest data columns, and addColumn/QFETCH need them registered as metatypes.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(PointRoute)
Q_DECLARE_METATYPE(Parsed)

class TestFakeService : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init before every test function and every data row, so modes, log and width never
    // carry over.
    std::unique_ptr<FakeWeatherService> service;
    // A fresh client per case: a request that an earlier case left behind
    // (the manager retries a closed connection) must not reach the next one.
    std::unique_ptr<QNetworkAccessManager> nam;
    // The picture address's fdate in url() and the scripts expected in page_data are written for
    // this run, so changing it means changing them too.
    const QDateTime run = QDateTime(QDate(2026, 10, 9), QTime(12, 0), QTimeZone::utc());

    // The default row and column match the cell that okBody asks the service for, so faults() can
    // compare the answer to the default URL with okBody. Page and picture addresses are built on
    // the base URL string; settings and met.no bases come from the service. The final return is
    // reached only for a value outside the enum.
    QUrl url(Target target, int row = 406, int col = 250) const
    {
        const QString base = service->baseUrl().toString();
        switch (target) {
        case Target::Page:
            return QUrl(base
                + QStringLiteral("/um/php/meteorogram_map_um.php?ntype=0u&row=%1&col=%2&lang=en")
                      .arg(row)
                      .arg(col));
        case Target::Picture:
            return QUrl(base
                + QStringLiteral("/um/metco/mgram_pict.php?ntype=0u&fdate=2026100912&row=%1&col=%2"
                                 "&lang=en&dummy=1760000000")
                      .arg(row)
                      .arg(col));
        case Target::Settings:
            return service->settingsUrl();
        case Target::Points:
            return QUrl(base + QStringLiteral("/meteorograms/available"));
        case Target::Metno:
            return QUrl(service->metnoBase() + QStringLiteral("/complete?lat=52.2298&lon=21.0117"));
        }
        return {};
    }

    // The runs route shares its path with Target::Points in url().
    QUrl pointUrl(PointRoute route) const
    {
        return QUrl(service->baseUrl().toString()
            + (route == PointRoute::Runs ? QStringLiteral("/meteorograms/available")
                                         : QStringLiteral("/meteorograms/um4_60")));
    }

    // lat and lon default to JSON strings; the refused-request table passes bare numbers or bad
    // values instead. Example: pointRequest(100) gives
    // {"point":{"lat":"52.2298","lon":"21.0117"},"date":100}.
    static QByteArray pointRequest(
        qint64 date, const QByteArray &lat = "\"52.2298\"", const QByteArray &lon = "\"21.0117\"")
    {
        return "{\"point\":{\"lat\":" + lat + ",\"lon\":" + lon
            + "},\"date\":" + QByteArray::number(date) + '}';
    }

    // A transfer timeout that a loaded machine never reaches; the hang cases
    // pass a short one so that they cost half a second.
    Result get(const QUrl &u, int timeoutMs = 10000)
    {
        // The transfer timeout ends a stalled reply well before the 30 s spy wait, so qFatal,
        // which aborts the whole run, is reached only when the client itself stops answering.
        QNetworkRequest req(u);
        req.setTransferTimeout(timeoutMs);
        // Five redirects at most: the redirect-loop rows expect TooManyRedirectsError and at least
        // six logged requests.
        req.setMaximumRedirectsAllowed(5);
        // The reply is read by finish before this unique_ptr deletes it on return.
        std::unique_ptr<QNetworkReply> reply(nam->get(req));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(30000))
            qFatal("no answer from the fake service");
        return finish(reply.get());
    }

    Result post(const QUrl &u, const QByteArray &body,
        const QByteArray &contentType = "application/json", int timeoutMs = 10000)
    {
        QNetworkRequest req(u);
        req.setTransferTimeout(timeoutMs);
        // An empty contentType sends no header at all, which the "not declared JSON" row relies
        // on.
        if (!contentType.isEmpty())
            req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        std::unique_ptr<QNetworkReply> reply(nam->post(req, body));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(30000))
            qFatal("no answer from the fake service");
        return finish(reply.get());
    }

    // toInt of a missing status attribute gives 0. The body is read only while the reply is still
    // open, so an aborted or closed reply leaves it empty.
    static Result finish(QNetworkReply *reply)
    {
        Result r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        if (reply->isOpen())
            r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        return r;
    }

    // The answer an unfaulted request to url(target) gets, asked of the service directly instead
    // of over the network. The arguments must match url()'s default row and column, and 540 is the
    // picture width the service starts with (controlRoutes sees reset return it to 540).
    QByteArray okBody(Target target)
    {
        switch (target) {
        case Target::Page:
            return service->pageBody(406, 250);
        case Target::Picture:
            return service->pictureBody(540, 406, 250, run);
        case Target::Settings:
            return service->settingsBody();
        case Target::Points:
            return service->runsBody();
        case Target::Metno:
            return service->metnoBody(52.2298, 21.0117);
        }
        return {};
    }

private slots:
    // A slow interval of 1 makes the Slow rows finish quickly; slowBodyTrickles raises it. listen
    // returns the port, and 0 means it failed.
    void init()
    {
        nam = std::make_unique<QNetworkAccessManager>();
        service = std::make_unique<FakeWeatherService>();
        service->setModelRun(run);
        service->setSlowInterval(1);
        QVERIFY(service->listen() != 0);
    }

    // The manager is not reset here; init replaces it before the next case.
    void cleanup() { service.reset(); }

    // A latency holds back every answer, whole and in order, on the port
    // the service was asked to listen on; its base address is that port.
    void latency()
    {
        // The reference picture comes from the init service, which has no latency; the replacement
        // below differs only by latency.
        const QByteArray near = get(url(Target::Picture)).body;
        service = std::make_unique<FakeWeatherService>();
        service->setModelRun(run);
        service->setLatency(150);
        QVERIFY(service->listen() != 0);
        QElapsedTimer took;
        took.start();
        const Result far = get(url(Target::Picture));
        QVERIFY(took.elapsed() >= 150);
        QCOMPARE(far.status, 200);
        QCOMPARE(far.body, near);
        // One logged request per fetch: the delay holds the answer back without duplicating it.
        QCOMPARE(service->requests(Target::Picture).size(), 1);
        // Keep-alive: the second request on the same connection waits too.
        took.restart();
        // The same manager reuses the open connection, so this shows the delay applies per
        // request, not per connection.
        QCOMPARE(get(url(Target::Page)).status, 200);
        QVERIFY(took.elapsed() >= 150);
    }

    // In the UM_ variables, month, day and hour are unpadded numbers; in the UM_S variables they
    // are quoted and zero-padded. The midnight row checks 0 against "00".
    void page_data()
    {
        QTest::addColumn<QDateTime>("run");
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("midday run")
            << run
            << QByteArray("<script language='JavaScript'>var UM_YYYY=2026;var UM_MM=10;"
                          "var UM_DD=9;var UM_ST=12;var UM_LEN=120;var UM_SYYYY=\"2026\";"
                          "var UM_SMM=\"10\";var UM_SDD=\"09\";var UM_SST=\"12\";"
                          "var FLength=\"120\";</script>");
        QTest::newRow("midnight run")
            << QDateTime(QDate(2027, 1, 2), QTime(0, 0), QTimeZone::utc())
            << QByteArray("<script language='JavaScript'>var UM_YYYY=2027;var UM_MM=1;"
                          "var UM_DD=2;var UM_ST=0;var UM_LEN=120;var UM_SYYYY=\"2027\";"
                          "var UM_SMM=\"01\";var UM_SDD=\"02\";var UM_SST=\"00\";"
                          "var FLength=\"120\";</script>");
    }

    void page()
    {
        QFETCH(QDateTime, run);
        QFETCH(QByteArray, script);
        service->setModelRun(run);
        // Row and column are distinct values, so the act_y and act_x checks below tell them apart.
        const Result r = get(url(Target::Page, 17, 430));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("text/html; charset=ISO-8859-2"));
        QVERIFY2(r.body.startsWith(script), r.body.left(300).constData());

        // The header declares Latin-2. Decoding with that charset and finding no error shows that
        // every byte is valid in it.
        QStringDecoder latin2("ISO-8859-2");
        const QString text = latin2.decode(r.body);
        QVERIFY(!latin2.hasError());
        QVERIFY(text.contains(QStringLiteral("charset=ISO-8859-2")));
        QVERIFY(text.contains(QStringLiteral("zażółć gęślą jaźń")));
        // Latin-2 proper: the Polish letters are single bytes, not UTF-8.
        QVERIFY(!r.body.contains(QStringLiteral("ż").toUtf8()));
        for (const char *var :
            { "min_y=17", "max_y=598", "min_x=17", "max_x=430", "act_y=17", "act_x=430" })
            QVERIFY2(text.contains(QLatin1String(var)), var);
    }

    // The service accepts only the two widths listed here; an unknown width in the query is
    // ignored, so 600 falls back to the configured 540 and its 540x660 size.
    void picture_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("extraQuery");
        QTest::addColumn<QSize>("size");
        QTest::newRow("540") << 540 << QString() << QSize(540, 660);
        QTest::newRow("630") << 630 << QString() << QSize(630, 700);
        QTest::newRow("630 asked for") << 540 << QStringLiteral("&width=630") << QSize(630, 700);
        QTest::newRow("bad width asked for")
            << 540 << QStringLiteral("&width=600") << QSize(540, 660);
    }

    void picture()
    {
        QFETCH(int, configured);
        QFETCH(QString, extraQuery);
        QFETCH(QSize, size);
        // setPictureWidth reports whether the width was accepted.
        QVERIFY(service->setPictureWidth(configured));
        const Result r = get(QUrl(url(Target::Picture).toString() + extraQuery));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("image/png"));
        const QImage img = QImage::fromData(r.body, "PNG");
        QCOMPARE(img.size(), size);
        // The header band is coloured, the margin below it is white.
        QVERIFY(img.pixelColor(4, 4) != QColor(Qt::white));
        QCOMPARE(img.pixelColor(2, skyfold::meteogram::headerHeight + 2), QColor(Qt::white));
    }

    // The picture is deterministic for a cell and run: the same request gives identical bytes,
    // while a different cell or only a different fdate gives different ones.
    void picturesDifferByCellAndRun()
    {
        const QByteArray a = get(url(Target::Picture, 406, 250)).body;
        QCOMPARE(get(url(Target::Picture, 406, 250)).body, a);
        QVERIFY(get(url(Target::Picture, 466, 232)).body != a);
        QUrl other = url(Target::Picture);
        QUrlQuery q(other);
        // The old fdate is removed before adding the new one, so the query holds a single fdate.
        q.removeQueryItem(QStringLiteral("fdate"));
        q.addQueryItem(QStringLiteral("fdate"), QStringLiteral("2026100918"));
        other.setQuery(q);
        QVERIFY(get(other).body != a);
    }

    // Both paths serve the same document. Its values are strings, "false" included, and the url
    // template is built on the service's own base URL.
    void settings()
    {
        for (const QString &path : { QStringLiteral("/info.brisvane.skyfold.json"),
                 QStringLiteral("/data/v2/info.brisvane.skyfold.json") }) {
            const Result r = get(QUrl(service->baseUrl().toString() + path));
            QCOMPARE(r.status, 200);
            const QJsonObject doc = QJsonDocument::fromJson(r.body).object();
            QCOMPARE(doc.value(QStringLiteral("build")).toString(), QStringLiteral("1"));
            QCOMPARE(doc.value(QStringLiteral("update_url")).toString(), QStringLiteral("false"));
            QCOMPARE(doc.value(QStringLiteral("url")).toString(),
                service->baseUrl().toString()
                    + QStringLiteral(
                        "/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%"
                        "&col=%col%&lang=%lang%&dummy=%dummy%"));
        }
        // Each setter overrides one field; the template is served verbatim, placeholders and all.
        service->setBuild(QStringLiteral("120"));
        service->setUpdateUrl(QStringLiteral("true"));
        service->setTemplateUrl(QStringLiteral("http://example.invalid/p?%row%"));
        const QJsonObject doc = QJsonDocument::fromJson(get(url(Target::Settings)).body).object();
        QCOMPARE(doc.value(QStringLiteral("build")).toString(), QStringLiteral("120"));
        QCOMPARE(doc.value(QStringLiteral("update_url")).toString(), QStringLiteral("true"));
        QCOMPARE(doc.value(QStringLiteral("url")).toString(),
            QStringLiteral("http://example.invalid/p?%row%"));
    }

    // Each row sets one mode on one target and states the HTTP status, the client error and how to
    // judge the body. Hang rows see status 0 because the short timeout cancels the reply before
    // any header arrives. Truncated rows keep 200 but end with RemoteHostClosedError. Redirect
    // loops report the last 302. Gzip bombs end with UnknownContentError.
    void faults_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<Expect>("expect");

        using E = QNetworkReply::NetworkError;
        // Short aliases keep each row on one or two lines.
        const auto P = Target::Page;
        const auto I = Target::Picture;
        const auto S = Target::Settings;
        QTest::newRow("page 404") << P << Mode::NotFound << 404 << E::ContentNotFoundError
                                  << Expect::HtmlPage;
        QTest::newRow("picture 503")
            << I << Mode::Unavailable << 503 << E::ServiceUnavailableError << Expect::HtmlPage;
        QTest::newRow("settings 404")
            << S << Mode::NotFound << 404 << E::ContentNotFoundError << Expect::HtmlPage;
        QTest::newRow("page html") << P << Mode::Html << 200 << E::NoError << Expect::HtmlPage;
        QTest::newRow("picture html") << I << Mode::Html << 200 << E::NoError << Expect::HtmlPage;
        QTest::newRow("picture garbage")
            << I << Mode::Garbage << 200 << E::NoError << Expect::NotImage;
        QTest::newRow("page truncated")
            << P << Mode::Truncated << 200 << E::RemoteHostClosedError << Expect::Half;
        QTest::newRow("picture truncated")
            << I << Mode::Truncated << 200 << E::RemoteHostClosedError << Expect::Half;
        QTest::newRow("page hang")
            << P << Mode::Hang << 0 << E::OperationCanceledError << Expect::Nothing;
        QTest::newRow("picture hang")
            << I << Mode::Hang << 0 << E::OperationCanceledError << Expect::Nothing;
        QTest::newRow("settings hang")
            << S << Mode::Hang << 0 << E::OperationCanceledError << Expect::Nothing;
        QTest::newRow("page redirect")
            << P << Mode::Redirect << 200 << E::NoError << Expect::SameAsOk;
        QTest::newRow("picture redirect")
            << I << Mode::Redirect << 200 << E::NoError << Expect::SameAsOk;
        QTest::newRow("settings redirect loop")
            << S << Mode::RedirectLoop << 302 << E::TooManyRedirectsError << Expect::Nothing;
        QTest::newRow("picture redirect loop")
            << I << Mode::RedirectLoop << 302 << E::TooManyRedirectsError << Expect::Nothing;
        QTest::newRow("settings slow") << S << Mode::Slow << 200 << E::NoError << Expect::SameAsOk;
        QTest::newRow("page slow") << P << Mode::Slow << 200 << E::NoError << Expect::SameAsOk;
        QTest::newRow("page empty") << P << Mode::Empty << 200 << E::NoError << Expect::Empty;
        QTest::newRow("picture empty") << I << Mode::Empty << 200 << E::NoError << Expect::Empty;
        QTest::newRow("picture huge") << I << Mode::Huge << 200 << E::NoError << Expect::HugeImage;
        QTest::newRow("page gzip bomb")
            << P << Mode::GzipBomb << 200 << E::UnknownContentError << Expect::NotInflated;
        QTest::newRow("settings gzip bomb")
            << S << Mode::GzipBomb << 200 << E::UnknownContentError << Expect::NotInflated;
        QTest::newRow("page unknown charset")
            << P << Mode::UnknownCharset << 200 << E::NoError << Expect::UnknownLabel;
        QTest::newRow("page big") << P << Mode::Big << 200 << E::NoError << Expect::BigPage;
        QTest::newRow("settings big") << S << Mode::Big << 200 << E::NoError << Expect::BigSettings;
        QTest::newRow("picture big") << I << Mode::Big << 200 << E::NoError << Expect::BigPicture;
        QTest::newRow("page windows-1251")
            << P << Mode::Charset << 200 << E::NoError << Expect::Windows1251;
        QTest::newRow("page invalid utf-8")
            << P << Mode::BadCharset << 200 << E::NoError << Expect::InvalidUtf8;
        QTest::newRow("settings invalid utf-8")
            << S << Mode::BadCharset << 200 << E::NoError << Expect::InvalidUtf8;
        QTest::newRow("settings not json")
            << S << Mode::NotJson << 200 << E::NoError << Expect::NotJson;
        QTest::newRow("settings json array")
            << S << Mode::JsonArray << 200 << E::NoError << Expect::JsonArray;
        QTest::newRow("settings update_url true")
            << S << Mode::UpdateUrlBool << 200 << E::NoError << Expect::UpdateUrlTrue;
    }

    void faults()
    {
        QFETCH(Target, target);
        QFETCH(Mode, mode);
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(Expect, expect);

        // Taken before setMode, so ok is the unfaulted body.
        const QByteArray ok = okBody(target);
        QVERIFY(service->setMode(target, mode));
        // The hang rows use a 500 ms timeout, so each costs half a second instead of ten.
        const Result r = get(url(target), mode == Mode::Hang ? 500 : 10000);
        QCOMPARE(r.status, status);
        QCOMPARE(r.error, error);

        switch (expect) {
        case Expect::SameAsOk:
            QCOMPARE(r.body, ok);
            break;
        case Expect::UnknownLabel:
            QCOMPARE(r.body, ok);
            QCOMPARE(r.contentType, QByteArray("text/html; charset=x-skyfold-unknown"));
            QVERIFY(!QStringDecoder("x-skyfold-unknown").isValid());
            break;
        case Expect::NotInflated:
            // Only the bound is checked: the client must have stopped inflating well short of 64
            // MiB.
            QVERIFY(r.body.size() < 64 * 1024 * 1024);
            break;
        case Expect::Half:
            // Integer division: a 1001-byte ok body gives an expected 500 bytes.
            QCOMPARE(r.body, ok.left(ok.size() / 2));
            break;
        case Expect::Empty:
            QVERIFY(r.body.isEmpty());
            break;
        case Expect::HtmlPage:
            // An HTML page that lacks the UM_SYYYY script variable and does not decode as an
            // image.
            QVERIFY(r.body.startsWith("<html>"));
            QVERIFY(!r.body.contains("UM_SYYYY"));
            QVERIFY(QImage::fromData(r.body).isNull());
            break;
        case Expect::NotImage:
            QVERIFY(!r.body.isEmpty());
            QVERIFY(QImage::fromData(r.body).isNull());
            break;
        case Expect::HugeImage: {
            // A body under 1 KiB whose header alone claims hugeSide by hugeSide.
            // QImageReader::size reads only the header, and the full read fails.
            QVERIFY(r.body.size() < 1024);
            // QBuffer takes a non-const pointer; the reader only reads from it.
            QBuffer buf(const_cast<QByteArray *>(&r.body));
            QImageReader reader(&buf);
            QCOMPARE(
                reader.size(), QSize(FakeWeatherService::hugeSide, FakeWeatherService::hugeSide));
            QVERIFY(reader.read().isNull());
            break;
        }
        case Expect::BigPage:
            QCOMPARE(r.body.size(), FakeWeatherService::bigBodyBytes);
            // Exactly bigBodyBytes long, and starting with the ok page up to its closing script
            // tag.
            QVERIFY(r.body.startsWith(ok.left(ok.indexOf("</script>"))));
            break;
        case Expect::BigSettings: {
            QCOMPARE(r.body.size(), FakeWeatherService::bigBodyBytes);
            const QJsonObject doc = QJsonDocument::fromJson(r.body).object();
            QCOMPARE(doc.value(QStringLiteral("build")).toString(), QStringLiteral("1"));
            break;
        }
        case Expect::BigPicture:
            // At least bigBodyBytes, yet it still decodes to the default 540x660 picture.
            QVERIFY(r.body.size() >= FakeWeatherService::bigBodyBytes);
            QCOMPARE(QImage::fromData(r.body).size(), QSize(540, 660));
            break;
        case Expect::Windows1251: {
            QCOMPARE(r.contentType, QByteArray("text/html; charset=windows-1251"));
            // 9 is the length of "</script>", so the prefix includes the closing tag.
            QVERIFY(r.body.startsWith(ok.left(ok.indexOf("</script>") + 9)));
            QStringDecoder dec("windows-1251");
            const QString text = dec.decode(r.body);
            QVERIFY(!dec.hasError());
            QVERIFY(text.contains(QStringLiteral("Прогноз погоды")));
            break;
        }
        case Expect::InvalidUtf8: {
            // The header claims UTF-8 in any case, but the bytes fail to decode and leave
            // replacement characters.
            QVERIFY(r.contentType.toLower().contains("charset=utf-8"));
            QStringDecoder dec(QStringDecoder::Utf8);
            const QString text = dec.decode(r.body);
            QVERIFY(dec.hasError());
            QVERIFY(text.contains(QChar::ReplacementCharacter));
            break;
        }
        case Expect::NotJson: {
            QJsonParseError err;
            QJsonDocument::fromJson(r.body, &err);
            QVERIFY(err.error != QJsonParseError::NoError);
            break;
        }
        case Expect::JsonArray:
            QVERIFY(QJsonDocument::fromJson(r.body).isArray());
            break;
        case Expect::UpdateUrlTrue: {
            const QJsonValue v
                = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("update_url"));
            // A JSON boolean true, where the ok document carries the string "false".
            QVERIFY(v.isBool() && v.toBool());
            break;
        }
        case Expect::Nothing:
            QVERIFY(r.body.isEmpty());
            break;
        }

        // The service keeps its word on the next request, a fault or not.
        const auto log = service->requests(target);
        // The first logged request was served under the mode that was set.
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.first().mode, modeName(mode));
        if (mode == Mode::Redirect) {
            // Exactly one follow-up request carries the redirect marker, and the last request is
            // served normally.
            const auto followed = std::count_if(log.begin(), log.end(), [](const RequestRecord &r) {
                return r.query.contains(QStringLiteral("fake-redirected=1"));
            });
            QCOMPARE(followed, 1);
            QCOMPARE(log.last().mode, QStringLiteral("ok"));
        }
        if (mode == Mode::RedirectLoop)
            QVERIFY(log.size() >= 6); // the first request and five redirects, at least
    }

    void slowBodyTrickles()
    {
        // Far apart bytes: the first read sees the promised length but only
        // the first byte or so of the body.
        service->setSlowInterval(200);
        QVERIFY(service->setMode(Target::Settings, Mode::Slow));
        const QByteArray ok = okBody(Target::Settings);
        QNetworkRequest req(url(Target::Settings));
        std::unique_ptr<QNetworkReply> reply(nam->get(req));
        QSignalSpy readyRead(reply.get(), &QNetworkReply::readyRead);
        // readyRead fires on the first bytes, while the rest of the body is still being sent.
        QVERIFY(readyRead.wait(5000));
        QCOMPARE(
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(ok.size()));
        const QByteArray first = reply->readAll();
        QVERIFY2(first.size() < 10, first.constData());
        QVERIFY(ok.startsWith(first));
        // Aborting stops the trickle instead of waiting for the whole body; the unique_ptr then
        // deletes the reply.
        reply->abort();
    }

    void modesThatDoNotApplyAreRefused()
    {
        // Each refused call returns false and leaves the target's mode unchanged, as the Page
        // check shows.
        QVERIFY(!service->setMode(Target::Picture, Mode::Charset));
        QVERIFY(!service->setMode(Target::Page, Mode::Huge));
        QVERIFY(!service->setMode(Target::Page, Mode::UpdateUrlBool));
        QVERIFY(!service->setMode(Target::Points, Mode::NotFound));
        QVERIFY(!service->setMode(Target::Picture, Mode::NanTokens));
        QCOMPARE(service->mode(Target::Page), Mode::Ok);
        // modeName and modeFromName round-trip for every mode, and an unknown name gives nullopt.
        for (Mode m : allModes())
            QCOMPARE(modeFromName(modeName(m)), m);
        QCOMPARE(modeFromName(u"teapot"), std::nullopt);
    }

    void faultForSomeRequests()
    {
        // The third argument is how many requests get the fault; after two, the mode returns to Ok
        // on its own.
        QVERIFY(service->setMode(Target::Picture, Mode::Unavailable, 2));
        QCOMPARE(get(url(Target::Picture)).status, 503);
        QCOMPARE(get(url(Target::Picture)).status, 503);
        QCOMPARE(get(url(Target::Picture)).status, 200);
        QCOMPARE(service->mode(Target::Picture), Mode::Ok);
    }

    void controlRoutes()
    {
        const QString base = service->baseUrl().toString();
        // A bad request changes nothing, not even the parts that were fine.
        Result r = get(QUrl(base + QStringLiteral("/_fake/set?picture=503&page=huge")));
        QCOMPARE(r.status, 400);
        QVERIFY(r.body.contains("huge"));
        QCOMPARE(service->mode(Target::Picture), Mode::Ok);

        // A valid request applies every parameter and answers with the resulting state as JSON,
        // using names such as "503" and "abroad".
        r = get(QUrl(base
            + QStringLiteral(
                "/_fake/"
                "set?picture=503&settings=update-url-bool&points=abroad&width=630&build=7")));
        QCOMPARE(r.status, 200);
        const QJsonObject state = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(state.value(QStringLiteral("picture")).toString(), QStringLiteral("503"));
        QCOMPARE(state.value(QStringLiteral("points")).toString(), QStringLiteral("abroad"));
        QCOMPARE(state.value(QStringLiteral("width")).toInt(), 630);
        QCOMPARE(service->mode(Target::Settings), Mode::UpdateUrlBool);
        QCOMPARE(service->pictureWidth(), 630);

        QCOMPARE(get(url(Target::Picture)).status, 503);
        QCOMPARE(get(url(Target::Page)).status, 200);
        r = get(QUrl(base + QStringLiteral("/_fake/requests")));
        const QJsonArray log = QJsonDocument::fromJson(r.body).array();
        // Only the picture and page requests are logged, in order; the set and requests calls are
        // not.
        QCOMPARE(log.size(), 2); // control requests are not logged
        QCOMPARE(log.at(0)[QStringLiteral("target")].toString(), QStringLiteral("picture"));
        QCOMPARE(log.at(0)[QStringLiteral("mode")].toString(), QStringLiteral("503"));
        QCOMPARE(log.at(0)[QStringLiteral("method")].toString(), QStringLiteral("GET"));
        QCOMPARE(log.at(1)[QStringLiteral("query")].toString(),
            QStringLiteral("ntype=0u&row=406&col=250&lang=en"));

        // reset restores every mode, the 540 width, and empties the log.
        QCOMPARE(get(QUrl(base + QStringLiteral("/_fake/reset"))).status, 200);
        QCOMPARE(service->mode(Target::Picture), Mode::Ok);
        QCOMPARE(service->pictureWidth(), 540);
        QVERIFY(service->requests().isEmpty());
    }

    // The log keeps the newest requests only.
    void requestLogIsBounded()
    {
        // With a limit of 3 and rows 1 to 5, rows 3, 4 and 5 stay. The trailing & stops row=3 from
        // matching a longer row number.
        service->setRequestLogLimit(3);
        for (int row = 1; row <= 5; ++row)
            QCOMPARE(get(url(Target::Page, row)).status, 200);
        const QList<RequestRecord> log = service->requests();
        QCOMPARE(log.size(), 3);
        QVERIFY(log.first().query.contains(QLatin1String("row=3&")));
        QVERIFY(log.last().query.contains(QLatin1String("row=5&")));
    }

    // The demonstration's service answers as the fake does when no fault is
    // set, and knows no control route.
    void demoServiceHasNoControls()
    {
        // The picture URL is built for the fake and rebased onto the demo's address, so both
        // services get the same path and query.
        skyfold::demo::DemoService demo;
        demo.setModelRun(run);
        QVERIFY(demo.listen() != 0);
        const QString base = demo.baseUrl().toString();
        QCOMPARE(get(QUrl(base + QStringLiteral("/_fake/set?picture=503"))).status, 404);
        QCOMPARE(get(QUrl(base + QStringLiteral("/_fake/state"))).status, 404);
        const Result picture = get(
            QUrl(url(Target::Picture).toString().replace(service->baseUrl().toString(), base)));
        QCOMPARE(picture.status, 200);
        // For the same run the demo's bytes match the fake's unfaulted picture and run list.
        QCOMPARE(picture.body, okBody(Target::Picture));
        const Result runs = get(QUrl(base + QStringLiteral("/meteorograms/available")));
        QCOMPARE(runs.status, 200);
        QCOMPARE(runs.body, service->runsBody());
    }

    void pointRuns()
    {
        // The run list answers a GET and a POST with an empty body alike.
        for (const bool viaPost : { false, true }) {
            const Result r = viaPost ? post(pointUrl(PointRoute::Runs), QByteArray())
                                     : get(pointUrl(PointRoute::Runs));
            QCOMPARE(r.status, 200);
            QCOMPARE(r.contentType, QByteArray("application/json"));
            // parseRuns without a model name reads the list that NoUm4Runs empties. It holds 18
            // runs six hours apart, and the newest is the configured run.
            const auto um4 = skyfold::point::parseRuns(r.body);
            QVERIFY2(um4, qPrintable(um4.error()));
            QCOMPARE(um4->size(), 18);
            QCOMPARE(um4->last(), run.toSecsSinceEpoch());
            QCOMPARE(um4->last() - um4->at(16), 6 * 3600);
            // The long model lists 9 runs twelve hours apart, and gfs lists 19.
            const auto um4Long = skyfold::point::parseRuns(r.body, QStringLiteral("um4_120"));
            QCOMPARE(um4Long->size(), 9);
            QCOMPARE(um4Long->last(), run.toSecsSinceEpoch());
            QCOMPARE(um4Long->last() - um4Long->at(7), 12 * 3600);
            QCOMPARE(skyfold::point::parseRuns(r.body, QStringLiteral("gfs"))->size(), 19);
        }
        // A run at 18 UTC: the long model's newest is the one at 12.
        service->setModelRun(run.addSecs(6 * 3600));
        const auto later = skyfold::point::parseRuns(
            get(pointUrl(PointRoute::Runs)).body, QStringLiteral("um4_120"));
        QCOMPARE(later->last(), run.toSecsSinceEpoch());
        // Two requests from the loop plus this one.
        QCOMPARE(service->requests(Target::Points).size(), 3);
    }

    void pointAnswer()
    {
        // The answer is deterministic: the same point and run give exactly what pointBody
        // produces.
        const Result r
            = post(pointUrl(PointRoute::Meteogram), pointRequest(run.toSecsSinceEpoch()));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("application/json"));
        QCOMPARE(r.body, service->pointBody(52.2298, 21.0117, run.toSecsSinceEpoch()));
        const auto parsed = skyfold::point::parsePointForecast(r.body);
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const auto &f = *parsed;
        QVERIFY(f.hasData());
        QCOMPARE(f.fstart, run);

        // The recorded answer's key order, units and point.
        QFile file(QFINDTESTDATA("../fixtures/um4_60_warszawa_2026-10-31.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray recordedBody = file.readAll();
        const auto recorded = skyfold::point::parsePointForecast(recordedBody);
        QVERIFY(recorded);
        // Finds each series key in a body, sorts the keys by position and blanks missing ones. A
        // missing key has index -1, so it sorts first. Two bodies then compare equal only if their
        // keys are present in the same order.
        const auto keyOrder = [](const QByteArray &body) {
            QList<std::pair<qsizetype, QString>> at;
            for (int i = 0; i < skyfold::hourly::seriesCount; ++i) {
                const QString key = skyfold::point::seriesKey(Series(i));
                at.append({ body.indexOf('"' + key.toLatin1() + "\":"), key });
            }
            std::sort(at.begin(), at.end());
            QStringList keys;
            for (const auto &a : at)
                keys.append(a.first < 0 ? QString() : a.second);
            return keys;
        };
        QCOMPARE(keyOrder(r.body), keyOrder(recordedBody));
        // Every series is present, with the recorded fixture's unit and 60 hourly values starting
        // one hour after the run.
        for (int i = 0; i < skyfold::hourly::seriesCount; ++i) {
            const auto *s = f.get(Series(i));
            QVERIFY(s);
            QCOMPARE(s->unit, recorded->get(Series(i))->unit);
            QCOMPARE(s->values.size(), 60);
            QCOMPARE(s->firstTimestamp, run.toSecsSinceEpoch() + 3600);
            QCOMPARE(s->interval, 3600);
        }
        QVERIFY(
            r.body.contains("\"lat\":52.2298,\"lon\":21.0117,\"model\":\"um4\",\"grid\":\"p5\""));
        const skyfold::GridCell cell = skyfold::cellAt({ 52.2298, 21.0117 });
        QCOMPARE(f.point->lat, 52.2298);
        QCOMPARE(f.point->grid, QStringLiteral("P5"));
        QCOMPARE(f.point->model, QStringLiteral("um4"));
        // The column is offset by 2 and the row mirrored around 617.5, within 1. Example: a cell
        // row of 406 expects a point row near 211.5.
        QCOMPARE(f.point->col, cell.col + 2);
        QVERIFY(std::abs(f.point->row - (617.5 - cell.row)) < 1);

        // The same weather as the cell's picture, hour for hour.
        const skyfold::demo::Forecast pictured
            = skyfold::demo::synthesizeForecast(cell.row, cell.col, run);
        for (int h = 1; h <= skyfold::meteogram::forecastHours; ++h) {
            const auto &w = pictured.hours[h];
            QVERIFY(std::abs(f.get(Series::AirTemperature)->values[h - 1] - w.temperature) < 1e-3);
            QVERIFY(
                std::abs(f.get(Series::SeaLevelPressure)->values[h - 1] - w.pressure * 100) < 1e-3);
            QVERIFY(std::abs(f.get(Series::WindSpeed)->values[h - 1] - w.windMean) < 1e-3);
        }

        // Plausible throughout: every hour's values agree with one another.
        const auto v = [&f](Series s, int i) { return f.get(s)->values[i]; };
        int cloudBases = 0;
        for (int i = 0; i < 60; ++i) {
            const double t = v(Series::AirTemperature, i);
            QVERIFY(t > -40 && t < 40);
            QVERIFY(v(Series::AirTemperatureMin, i) <= t && t <= v(Series::AirTemperatureMax, i));
            QVERIFY(v(Series::GroundTemperatureMin, i) <= v(Series::GroundTemperatureMax, i));
            QVERIFY(v(Series::DewPoint, i) <= t);
            QVERIFY(v(Series::FeelsLike, i) <= t);
            if (v(Series::WindSpeed, i) > 2 && t < 10)
                QVERIFY(v(Series::FeelsLike, i) < t);
            QVERIFY(v(Series::FeelsLikeMin, i) <= v(Series::FeelsLike, i));
            QVERIFY(v(Series::FeelsLike, i) <= v(Series::FeelsLikeMax, i));
            const double pcp = v(Series::Precipitation, i);
            QVERIFY(pcp >= 0 && v(Series::PrecipitationMax, i) >= pcp);
            const double type = v(Series::PrecipitationType, i);
            QVERIFY(type == 0 || type == 1 || type == 2 || type == 3);
            // Type 0 holds exactly when there is no precipitation and the maximum stays under
            // 0.05.
            QCOMPARE(type == 0, pcp == 0 && v(Series::PrecipitationMax, i) < 0.05);
            if (type == 2)
                QVERIFY(t < 0.5);
            QVERIFY(v(Series::PrecipitationProbability, i) >= 0
                && v(Series::PrecipitationProbability, i) <= 100);
            QVERIFY(v(Series::Storm, i) >= 0 && v(Series::Flash, i) >= 0);
            QVERIFY(v(Series::Humidity, i) > 0 && v(Series::Humidity, i) <= 100);
            QVERIFY(
                v(Series::SeaLevelPressure, i) > 95000 && v(Series::SeaLevelPressure, i) < 105000);
            QVERIFY(v(Series::TerrainPressure, i) <= v(Series::SeaLevelPressure, i));
            QVERIFY(v(Series::WindGust, i) >= v(Series::WindSpeed, i));
            QVERIFY(v(Series::WindDirection, i) >= 0 && v(Series::WindDirection, i) < 360);
            QVERIFY(v(Series::Visibility, i) >= 200 && v(Series::Visibility, i) <= 22000);
            for (Series c : { Series::CloudVeryLow, Series::CloudLow, Series::CloudMid,
                     Series::CloudHigh, Series::CloudTotal, Series::Fog })
                QVERIFY(v(c, i) >= 0 && v(c, i) <= 1);
            // A base for each cover that is there, higher for more cover.
            double below = 0;
            for (Series b : { Series::CloudBase01, Series::CloudBase25, Series::CloudBase45,
                     Series::CloudBase65, Series::CloudBase79 }) {
                if (std::isnan(v(b, i)))
                    continue;
                ++cloudBases;
                QVERIFY(v(b, i) > below);
                below = v(b, i);
                QVERIFY(v(Series::CloudTop, i) > below);
            }
        }
        QVERIFY(cloudBases > 0);
        // The data are posted, never fetched.
        QCOMPARE(get(pointUrl(PointRoute::Meteogram)).status, 405);
    }

    // Every mode is set on Target::Points, and the route says which request is made. The EmptyRuns
    // and NewestEmpty rows also show that a mode meant for one route leaves the other route's
    // answer alone.
    void pointFaults_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<PointRoute>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<Parsed>("parsed");

        using E = QNetworkReply::NetworkError;
        const auto R = PointRoute::Runs;
        const auto M = PointRoute::Meteogram;
        QTest::newRow("ok runs") << Mode::Ok << R << 200 << E::NoError << Parsed::Runs;
        QTest::newRow("ok meteogram") << Mode::Ok << M << 200 << E::NoError << Parsed::Data;
        QTest::newRow("abroad runs")
            << Mode::Abroad << R << 502 << E::UnknownServerError << Parsed::Failure;
        QTest::newRow("abroad meteogram")
            << Mode::Abroad << M << 502 << E::UnknownServerError << Parsed::Failure;
        QTest::newRow("500 meteogram")
            << Mode::ServerError << M << 500 << E::InternalServerError << Parsed::Failure;
        QTest::newRow("500 runs") << Mode::ServerError << R << 500 << E::InternalServerError
                                  << Parsed::Failure;
        QTest::newRow("hang runs")
            << Mode::Hang << R << 0 << E::OperationCanceledError << Parsed::Failure;
        QTest::newRow("hang meteogram")
            << Mode::Hang << M << 0 << E::OperationCanceledError << Parsed::Failure;
        QTest::newRow("truncated meteogram")
            << Mode::Truncated << M << 200 << E::RemoteHostClosedError << Parsed::Failure;
        QTest::newRow("truncated runs")
            << Mode::Truncated << R << 200 << E::RemoteHostClosedError << Parsed::Failure;
        QTest::newRow("slow runs") << Mode::Slow << R << 200 << E::NoError << Parsed::Runs;
        QTest::newRow("garbage meteogram")
            << Mode::Garbage << M << 200 << E::NoError << Parsed::Failure;
        QTest::newRow("empty meteogram")
            << Mode::Empty << M << 200 << E::NoError << Parsed::Failure;
        QTest::newRow("empty runs") << Mode::Empty << R << 200 << E::NoError << Parsed::Failure;
        QTest::newRow("big meteogram") << Mode::Big << M << 200 << E::NoError << Parsed::Big;
        QTest::newRow("empty-runs runs")
            << Mode::EmptyRuns << R << 200 << E::NoError << Parsed::NoUm4Runs;
        QTest::newRow("empty-runs leaves the meteogram alone")
            << Mode::EmptyRuns << M << 200 << E::NoError << Parsed::Data;
        QTest::newRow("newest-empty meteogram")
            << Mode::NewestEmpty << M << 200 << E::NoError << Parsed::NoData;
        QTest::newRow("newest-empty leaves the runs alone")
            << Mode::NewestEmpty << R << 200 << E::NoError << Parsed::Runs;
        QTest::newRow("null-series meteogram")
            << Mode::NullSeries << M << 200 << E::NoError << Parsed::NullSeries;
        QTest::newRow("fill-values meteogram")
            << Mode::FillValues << M << 200 << E::NoError << Parsed::MoreFills;
        QTest::newRow("nan-tokens meteogram")
            << Mode::NanTokens << M << 200 << E::NoError << Parsed::NanTokens;
    }

    void pointFaults()
    {
        QFETCH(Mode, mode);
        QFETCH(PointRoute, route);
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(Parsed, parsed);

        // The unfaulted body for the route, taken before setMode.
        const qint64 newest = run.toSecsSinceEpoch();
        const QByteArray ok = route == PointRoute::Runs
            ? service->runsBody()
            : service->pointBody(52.2298, 21.0117, newest);
        // A count of 1 faults only the next request, and only when the mode concerns this route;
        // otherwise the mode stays set, as checked at the end.
        QVERIFY(service->setMode(Target::Points, mode, 1));
        const int timeout = mode == Mode::Hang ? 500 : 10000;
        // Runs are fetched with GET and the meteogram is posted, as a client does.
        const Result r = route == PointRoute::Runs
            ? get(pointUrl(route), timeout)
            : post(pointUrl(route), pointRequest(newest), "application/json", timeout);
        QCOMPARE(r.status, status);
        QCOMPARE(r.error, error);
        if (mode == Mode::Truncated)
            QCOMPARE(r.body, ok.left(ok.size() / 2));

        // Both parsers run on every body, so the Failure rows require that neither accepts it.
        const auto runs = skyfold::point::parseRuns(r.body);
        const auto forecast = skyfold::point::parsePointForecast(r.body);
        // The unfaulted forecast, kept as the baseline for missingCount.
        const auto normal
            = skyfold::point::parsePointForecast(service->pointBody(52.2298, 21.0117, newest));
        switch (parsed) {
        case Parsed::Runs:
            QVERIFY(runs);
            QCOMPARE(runs->last(), newest);
            break;
        case Parsed::NoUm4Runs:
            QVERIFY(runs);
            QVERIFY(runs->isEmpty());
            QCOMPARE(skyfold::point::parseRuns(r.body, QStringLiteral("gfs"))->size(), 19);
            break;
        case Parsed::Data:
            QVERIFY(forecast && forecast->hasData());
            QCOMPARE(r.body, ok);
            break;
        case Parsed::NoData: {
            QVERIFY(forecast);
            QVERIFY(!forecast->hasData());
            // The run before the newest has its data, so a client can fall back.
            QVERIFY(service->setMode(Target::Points, mode, 1));
            const auto before = skyfold::point::parsePointForecast(
                post(pointUrl(route), pointRequest(newest - 6 * 3600)).body);
            QVERIFY(before && before->hasData());
            break;
        }
        case Parsed::NullSeries: {
            QVERIFY(forecast && forecast->hasData());
            const auto absent = std::count_if(forecast->series.begin(), forecast->series.end(),
                [](const auto &s) { return !s.has_value(); });
            // 15 series absent, CloudBase01 among them, while CloudLow still has data.
            QCOMPARE(absent, 15);
            QVERIFY(!forecast->get(Series::CloudBase01));
            QVERIFY(forecast->get(Series::CloudLow));
            break;
        }
        case Parsed::MoreFills:
            QVERIFY(forecast && forecast->hasData());
            // More than 30 values beyond the baseline are missing, and visibility's second hour is
            // one of them.
            QVERIFY(missingCount(*forecast) > missingCount(*normal) + 30);
            QVERIFY(std::isnan(forecast->get(Series::Visibility)->values[1]));
            break;
        case Parsed::NanTokens: {
            QJsonParseError jsonError;
            QJsonDocument::fromJson(r.body, &jsonError);
            QVERIFY(jsonError.error != QJsonParseError::NoError);
            // The body holds bare nan and -NaN tokens, so it is not JSON, yet the point parser
            // reads them as NaN: 9 + 5 + 5 = 19 values more than the baseline.
            QVERIFY(r.body.contains(",nan,") || r.body.contains("[nan,"));
            QVERIFY(r.body.contains("-NaN"));
            QVERIFY(forecast && forecast->hasData());
            QVERIFY(std::isnan(forecast->get(Series::AirTemperatureMax)->values[3]));
            QVERIFY(!std::isnan(forecast->get(Series::AirTemperatureMax)->values[4]));
            QCOMPARE(missingCount(*forecast) - missingCount(*normal), 9 + 5 + 5);
            break;
        }
        case Parsed::Big:
            QCOMPARE(r.body.size(), FakeWeatherService::bigBodyBytes);
            QVERIFY(forecast && forecast->hasData());
            break;
        case Parsed::Failure:
            QVERIFY(!runs);
            QVERIFY(!forecast);
            break;
        }

        const auto log = service->requests(Target::Points);
        QVERIFY(!log.isEmpty());
        // The log names the target "points", and for the meteogram it keeps the posted body byte
        // for byte.
        QCOMPARE(log.first().target, QStringLiteral("points"));
        if (route == PointRoute::Meteogram)
            QCOMPARE(log.first().body, pointRequest(newest));
        // A mode that concerns the other route neither answers nor counts.
        QCOMPARE(log.first().mode, modeName(modeConcerns(mode, route) ? mode : Mode::Ok));
        QCOMPARE(service->mode(Target::Points), modeConcerns(mode, route) ? Mode::Ok : mode);
    }

    // The server accepts only listed runs and well-formed points. newest + 6 h is not listed, and
    // newest - 1 h falls between runs. The rest lack the date or point, carry a lat that is not a
    // number or is out of range, are not JSON, are empty, or lack the JSON content type. Bare
    // numbers for lat and lon are accepted like strings.
    void pointRequestsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        const qint64 newest = run.toSecsSinceEpoch();
        const QByteArray json = "application/json";
        QTest::newRow("numbers are fine")
            << pointRequest(newest, "52.2298", "21.0117") << json << 200;
        QTest::newRow("the run before") << pointRequest(newest - 6 * 3600) << json << 200;
        QTest::newRow("a run not listed") << pointRequest(newest + 6 * 3600) << json << 400;
        QTest::newRow("a run between runs") << pointRequest(newest - 3600) << json << 400;
        QTest::newRow("no date") << QByteArray(
            "{\"point\":{\"lat\":\"52.2298\",\"lon\":\"21.0117\"}}")
                                 << json << 400;
        QTest::newRow("no point") << QByteArray("{\"date\":1760011200}") << json << 400;
        QTest::newRow("lat not a number") << pointRequest(newest, "\"north\"") << json << 400;
        QTest::newRow("lat out of range") << pointRequest(newest, "95") << json << 400;
        QTest::newRow("not JSON") << QByteArray("point=52.2298,21.0117") << json << 400;
        QTest::newRow("empty") << QByteArray() << json << 400;
        QTest::newRow("not declared JSON") << pointRequest(newest) << QByteArray() << 400;
    }

    void pointRequestsRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        const Result r = post(pointUrl(PointRoute::Meteogram), body, contentType);
        QCOMPARE(r.status, status);
        // A refusal is a JSON object with a "detail" field that the forecast parser rejects.
        if (status == 400) {
            QVERIFY(!skyfold::point::parsePointForecast(r.body));
            QVERIFY(QJsonDocument::fromJson(r.body).object().contains(QStringLiteral("detail")));
        }
    }
};

QTEST_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
