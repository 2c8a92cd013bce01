// The fake weather service as a client of it sees it: the shapes of the
// page, the pictures and the settings document, and every fault mode.
#include <QBuffer>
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

#include "fakeservice.h"
#include "meteogram/layout.h"

using namespace skyfold::fake;

namespace {

struct Result
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
};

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

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Expect)

class TestFakeService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeWeatherService> service;
    // A fresh client per case: a request that an earlier case left behind
    // (the manager retries a closed connection) must not reach the next one.
    std::unique_ptr<QNetworkAccessManager> nam;
    const QDateTime run = QDateTime(QDate(2026, 10, 9), QTime(12, 0), QTimeZone::utc());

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
        }
        return {};
    }

    // A transfer timeout that a loaded machine never reaches; the hang cases
    // pass a short one so that they cost half a second.
    Result get(const QUrl &u, int timeoutMs = 10000)
    {
        QNetworkRequest req(u);
        req.setTransferTimeout(timeoutMs);
        req.setMaximumRedirectsAllowed(5);
        std::unique_ptr<QNetworkReply> reply(nam->get(req));
        Result r;
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(30000))
            qFatal("no answer from the fake service");
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        if (reply->isOpen())
            r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        return r;
    }

    QByteArray okBody(Target target)
    {
        switch (target) {
        case Target::Page:
            return service->pageBody(406, 250);
        case Target::Picture:
            return service->pictureBody(540, 406, 250, run);
        case Target::Settings:
            return service->settingsBody();
        }
        return {};
    }

private slots:
    void init()
    {
        nam = std::make_unique<QNetworkAccessManager>();
        service = std::make_unique<FakeWeatherService>();
        service->setModelRun(run);
        service->setSlowInterval(1);
        QVERIFY(service->listen() != 0);
    }

    void cleanup() { service.reset(); }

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
        const Result r = get(url(Target::Page, 17, 430));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("text/html; charset=ISO-8859-2"));
        QVERIFY2(r.body.startsWith(script), r.body.left(300).constData());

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

    void picturesDifferByCellAndRun()
    {
        const QByteArray a = get(url(Target::Picture, 406, 250)).body;
        QCOMPARE(get(url(Target::Picture, 406, 250)).body, a);
        QVERIFY(get(url(Target::Picture, 466, 232)).body != a);
        QUrl other = url(Target::Picture);
        QUrlQuery q(other);
        q.removeQueryItem(QStringLiteral("fdate"));
        q.addQueryItem(QStringLiteral("fdate"), QStringLiteral("2026100918"));
        other.setQuery(q);
        QVERIFY(get(other).body != a);
    }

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
        service->setBuild(QStringLiteral("120"));
        service->setUpdateUrl(QStringLiteral("true"));
        service->setTemplateUrl(QStringLiteral("http://example.invalid/p?%row%"));
        const QJsonObject doc = QJsonDocument::fromJson(get(url(Target::Settings)).body).object();
        QCOMPARE(doc.value(QStringLiteral("build")).toString(), QStringLiteral("120"));
        QCOMPARE(doc.value(QStringLiteral("update_url")).toString(), QStringLiteral("true"));
        QCOMPARE(doc.value(QStringLiteral("url")).toString(),
            QStringLiteral("http://example.invalid/p?%row%"));
    }

    void faults_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<Expect>("expect");

        using E = QNetworkReply::NetworkError;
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

        const QByteArray ok = okBody(target);
        QVERIFY(service->setMode(target, mode));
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
            QVERIFY(r.body.size() < 64 * 1024 * 1024);
            break;
        case Expect::Half:
            QCOMPARE(r.body, ok.left(ok.size() / 2));
            break;
        case Expect::Empty:
            QVERIFY(r.body.isEmpty());
            break;
        case Expect::HtmlPage:
            QVERIFY(r.body.startsWith("<html>"));
            QVERIFY(!r.body.contains("UM_SYYYY"));
            QVERIFY(QImage::fromData(r.body).isNull());
            break;
        case Expect::NotImage:
            QVERIFY(!r.body.isEmpty());
            QVERIFY(QImage::fromData(r.body).isNull());
            break;
        case Expect::HugeImage: {
            QVERIFY(r.body.size() < 1024);
            QBuffer buf(const_cast<QByteArray *>(&r.body));
            QImageReader reader(&buf);
            QCOMPARE(
                reader.size(), QSize(FakeWeatherService::hugeSide, FakeWeatherService::hugeSide));
            QVERIFY(reader.read().isNull());
            break;
        }
        case Expect::BigPage:
            QCOMPARE(r.body.size(), FakeWeatherService::bigBodyBytes);
            QVERIFY(r.body.startsWith(ok.left(ok.indexOf("</script>"))));
            break;
        case Expect::BigSettings: {
            QCOMPARE(r.body.size(), FakeWeatherService::bigBodyBytes);
            const QJsonObject doc = QJsonDocument::fromJson(r.body).object();
            QCOMPARE(doc.value(QStringLiteral("build")).toString(), QStringLiteral("1"));
            break;
        }
        case Expect::BigPicture:
            QVERIFY(r.body.size() >= FakeWeatherService::bigBodyBytes);
            QCOMPARE(QImage::fromData(r.body).size(), QSize(540, 660));
            break;
        case Expect::Windows1251: {
            QCOMPARE(r.contentType, QByteArray("text/html; charset=windows-1251"));
            QVERIFY(r.body.startsWith(ok.left(ok.indexOf("</script>") + 9)));
            QStringDecoder dec("windows-1251");
            const QString text = dec.decode(r.body);
            QVERIFY(!dec.hasError());
            QVERIFY(text.contains(QStringLiteral("Прогноз погоды")));
            break;
        }
        case Expect::InvalidUtf8: {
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
            QVERIFY(v.isBool() && v.toBool());
            break;
        }
        case Expect::Nothing:
            QVERIFY(r.body.isEmpty());
            break;
        }

        // The service keeps its word on the next request, a fault or not.
        const auto log = service->requests(target);
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.first().mode, modeName(mode));
        if (mode == Mode::Redirect) {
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
        QVERIFY(readyRead.wait(5000));
        QCOMPARE(
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(ok.size()));
        const QByteArray first = reply->readAll();
        QVERIFY2(first.size() < 10, first.constData());
        QVERIFY(ok.startsWith(first));
        reply->abort();
    }

    void modesThatDoNotApplyAreRefused()
    {
        QVERIFY(!service->setMode(Target::Picture, Mode::Charset));
        QVERIFY(!service->setMode(Target::Page, Mode::Huge));
        QVERIFY(!service->setMode(Target::Page, Mode::UpdateUrlBool));
        QCOMPARE(service->mode(Target::Page), Mode::Ok);
        for (Mode m : allModes())
            QCOMPARE(modeFromName(modeName(m)), m);
        QCOMPARE(modeFromName(u"teapot"), std::nullopt);
    }

    void faultForSomeRequests()
    {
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

        r = get(QUrl(base
            + QStringLiteral("/_fake/set?picture=503&settings=update-url-bool&width=630&build=7")));
        QCOMPARE(r.status, 200);
        const QJsonObject state = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(state.value(QStringLiteral("picture")).toString(), QStringLiteral("503"));
        QCOMPARE(state.value(QStringLiteral("width")).toInt(), 630);
        QCOMPARE(service->mode(Target::Settings), Mode::UpdateUrlBool);
        QCOMPARE(service->pictureWidth(), 630);

        QCOMPARE(get(url(Target::Picture)).status, 503);
        QCOMPARE(get(url(Target::Page)).status, 200);
        r = get(QUrl(base + QStringLiteral("/_fake/requests")));
        const QJsonArray log = QJsonDocument::fromJson(r.body).array();
        QCOMPARE(log.size(), 2); // control requests are not logged
        QCOMPARE(log.at(0)[QStringLiteral("target")].toString(), QStringLiteral("picture"));
        QCOMPARE(log.at(0)[QStringLiteral("mode")].toString(), QStringLiteral("503"));
        QCOMPARE(log.at(0)[QStringLiteral("method")].toString(), QStringLiteral("GET"));
        QCOMPARE(log.at(1)[QStringLiteral("query")].toString(),
            QStringLiteral("ntype=0u&row=406&col=250&lang=en"));

        QCOMPARE(get(QUrl(base + QStringLiteral("/_fake/reset"))).status, 200);
        QCOMPARE(service->mode(Target::Picture), Mode::Ok);
        QCOMPARE(service->pictureWidth(), 540);
        QVERIFY(service->requests().isEmpty());
    }
};

QTEST_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
