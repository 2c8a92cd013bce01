// The remote settings document and the update notice, against the fake
// service on 127.0.0.1.
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/remotesettings.h"
#include "tests/fakeappinfo.h"
#include "tools/fakeservice/fakeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

using namespace skyfold;
using fake::Mode;
using fake::Target;

namespace {

// Stands in for the home page, which listens to the scaffold key while it
// exists.
class Page : public QObject
{
    Q_OBJECT
public:
    // Each notice is kept as "text|milliseconds", so a test can check the text and the display
    // time with one string comparison.
    QStringList notices;
    // Called from init after each new AppState is made, because each state has its own scaffold
    // key. The connection belongs to this page, so disconnecting the key from the page (as
    // noPageFrame does) stops all recording.
    void listen(ScaffoldKey *key)
    {
        connect(key, &ScaffoldKey::snackBarRequested, this, [this](const QString &text, int ms) {
            notices << QStringLiteral("%1|%2").arg(text).arg(ms);
        });
    }
};

} // namespace

// Runs RemoteSettings against the fake service. It covers the pure parse of the settings document,
// the update notice that appears only when the next frame runs, the failures that all reduce to an
// empty document, and when the forecast URL template may be replaced.
class TestRemoteSettings : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;
    // Declared before http because http is built from it, and members are built in declaration
    // order.
    QNetworkAccessManager nam;
    HttpClient http { nam };
    // The installed build that the update check compares the remote build against; init resets it
    // to "118" for every test.
    test::FakeAppInfo installed { QStringLiteral("118") };
    // initTestCase points the settings URL at the fake service. Each RemoteSettings gets this copy
    // unless a test makes its own variant.
    Endpoints endpoints = defaultEndpoints();
    // Made again in init, so the cached document, the template and the scaffold key never carry
    // over from one row to the next.
    std::unique_ptr<AppState> state;
    Page page;
    // Stands in for the frame scheduler. RemoteSettings hands its deferred step here, and a test
    // calls it by hand to play "the next frame".
    QList<std::function<void()>> frameSteps;
    QStringList lines;

private slots:
    void initTestCase()
    {
        // The whole test case stops here if listen gives 0.
        QVERIFY(service.listen() != 0);
        endpoints.remoteSettingsUrl = service.settingsUrl();
        // Every message about a 4 s transfer timeout or an 8 s deadline in the rows below comes
        // from these two settings.
        http.setTransferTimeout(4000);
        http.setDeadline(8000);
    }

    void init()
    {
        service.reset();
        // Slow mode sends a byte every 100 ms, so it never trips the 4 s transfer timeout and can
        // only fail on the 8 s deadline.
        service.setSlowInterval(100); // well within the transfer timeout
        installed.setBuild(QStringLiteral("118"));
        state = std::make_unique<AppState>(endpoints);
        page.notices.clear();
        // The old key went away with the old state, so the page must listen to the new one.
        page.listen(state->scaffoldKey());
        frameSteps.clear();
        lines.clear();
    }

    // The document read once into what the application uses, with no
    // network between.
    void parse_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("replacesTemplate");
        QTest::addColumn<QString>("url"); // "-" for none
        QTest::addColumn<QString>("source"); // the JSON text of "source"
        QTest::addColumn<qint64>("build"); // -1 for a missing or damaged build

        // Every member is well formed. Because update_url is the text "true", replacesTemplate is
        // set, and url, source and build are all taken.
        QTest::newRow("all members")
            << 200
            << QByteArray("{\"update_url\":\"true\",\"url\":\"https://h/"
                          "%row%\",\"source\":\"point\",\"build\":\"120\"}")
            << true << "https://h/%row%"
            << "\"point\"" << qint64(120);
        // Any status other than 200 throws away the body, even a valid one.
        QTest::newRow("404") << 404 << QByteArray("{\"build\":\"120\"}") << false << "-"
                             << "" << qint64(-1);
        QTest::newRow("invalid UTF-8")
            << 200 << QByteArray("{\"build\":\"12\xFF\"}") << false << "-"
            << "" << qint64(-1);
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "-"
                                  << "" << qint64(-1);
        QTest::newRow("a JSON array") << 200 << QByteArray("[{\"build\":\"120\"}]") << false << "-"
                                      << "" << qint64(-1);
        // Only the exact text "true" sets replacesTemplate. A JSON true (this row) or "True" (next
        // row) leaves it false, but url is still read.
        QTest::newRow("update_url a JSON true")
            << 200 << QByteArray("{\"update_url\":true,\"url\":\"https://h\"}") << false
            << "https://h"
            << "" << qint64(-1);
        QTest::newRow("update_url other text")
            << 200 << QByteArray("{\"update_url\":\"True\",\"url\":\"https://h\"}") << false
            << "https://h"
            << "" << qint64(-1);
        // replacesTemplate stays true while url is missing because it is not text.
        // urlNotAStringStopsTheArrival shows what arrive does with such a document.
        QTest::newRow("url not text")
            << 200 << QByteArray("{\"update_url\":\"true\",\"url\":5}") << true << "-"
            << "" << qint64(-1);
        // source is kept as whatever JSON value it holds, here an array.
        QTest::newRow("source of another type")
            << 200 << QByteArray("{\"source\":[\"point\"]}") << false << "-"
            << "[\"point\"]" << qint64(-1);
        // build must be JSON text, so the number 120 counts as damaged.
        QTest::newRow("build as a JSON number")
            << 200 << QByteArray("{\"build\":120}") << false << "-"
            << "" << qint64(-1);
        // A leading '+' still parses, here to 7. A leading blank does not, and one past the qint64
        // maximum (next rows) overflows and is rejected.
        QTest::newRow("signed build") << 200 << QByteArray("{\"build\":\"+7\"}") << false << "-"
                                      << "" << qint64(7);
        QTest::newRow("build with a blank")
            << 200 << QByteArray("{\"build\":\" 7\"}") << false << "-"
            << "" << qint64(-1);
        QTest::newRow("build past 64 bits")
            << 200 << QByteArray("{\"build\":\"9223372036854775808\"}") << false << "-"
            << "" << qint64(-1);
        QTest::newRow("empty build") << 200 << QByteArray("{\"build\":\"\"}") << false << "-"
                                     << "" << qint64(-1);
    }

    void parse()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, replacesTemplate);
        QFETCH(QString, url);
        QFETCH(QString, source);
        QFETCH(qint64, build);

        const SettingsDocument document = parseSettingsDocument(status, body);
        QCOMPARE(document.replacesTemplate, replacesTemplate);
        QCOMPARE(document.url.value_or(QStringLiteral("-")), url);
        // fromJson needs a container, so the expected value is built by wrapping the column's text
        // in brackets and taking the first element. For example, "\"point\"" becomes ["point"] and
        // then the string point. An empty column means "source" is absent, which compares as
        // Undefined.
        const QJsonValue expectedSource = source.isEmpty()
            ? QJsonValue(QJsonValue::Undefined)
            : QJsonDocument::fromJson("[" + source.toUtf8() + "]").array().first();
        QCOMPARE(document.source, expectedSource);
        // build holds either a value or an error. With a value, it must equal the column;
        // otherwise its error text must not be empty.
        QCOMPARE(document.build.has_value(), build >= 0);
        if (build >= 0)
            QCOMPARE(*document.build, build);
        else
            QVERIFY(!document.build.error().isEmpty());
    }

    void updateNotice_data()
    {
        QTest::addColumn<QString>("remoteBuild");
        QTest::addColumn<QString>("installedBuild");
        QTest::addColumn<int>("notices");
        QTest::addColumn<bool>("warning");
        // Only a remote build that is strictly greater gives a notice: 120 against 118 gives one,
        // 120 against 120 or 121 gives none. "12a" or "Unknown" cannot be compared and logs the
        // warning instead.
        QTest::newRow("newer") << "120"
                               << "118" << 1 << false;
        QTest::newRow("same") << "120"
                              << "120" << 0 << false;
        QTest::newRow("older") << "120"
                               << "121" << 0 << false;
        QTest::newRow("not a number") << "12a"
                                      << "118" << 0 << true;
        QTest::newRow("installed unknown") << "120"
                                           << "Unknown" << 0 << true;
    }

    void updateNotice()
    {
        QFETCH(QString, remoteBuild);
        QFETCH(QString, installedBuild);
        QFETCH(int, notices);
        QFETCH(bool, warning);
        service.setBuild(remoteBuild);
        installed.setBuild(installedBuild);
        RemoteSettings remote(
            *state, endpoints, http, installed, [this](auto step) { frameSteps << step; });
        LogTap tap([this](const QString &l) { lines << l; });
        remote.start();
        // Polls the event loop until the fetch has ended and queued exactly one step.
        QTRY_COMPARE(frameSteps.size(), 1);
        QVERIFY(page.notices.isEmpty()); // only after the next frame
        // Running the queued step is what sends any notice.
        frameSteps.takeFirst()();
        QCOMPARE(page.notices.size(), notices);
        if (notices)
            QCOMPARE(
                page.notices.first(), QStringLiteral("🔥   Вышла новая версия приложения!|4000"));
        QCOMPARE(
            lines.contains("-> WARNING: Information about updates is currently unavailable ..."),
            warning);
        // In every row the template stays the default built from the service base.
        QCOMPARE(state->forecastUrlTemplate(),
            AppState::defaultForecastUrlTemplate(endpoints.serviceBase));
    }

    // Every failure of the fetch is the empty document: the forecast is not
    // held up, the template stays, and the check warns once, after the one
    // line that told why.
    void failedFetch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("why"); // %URL% the document's address
        // A status failure ends with "answered HTTP n" right after the URL. A transport fault adds
        // ": " and the reason after the URL instead.
        const QString request = "<!> Error during HTTP request: ";
        const QString fault = request + "%URL%: ";
        QTest::newRow("404") << int(Mode::NotFound) << false << request + "%URL% answered HTTP 404";
        QTest::newRow("503") << int(Mode::Unavailable) << false
                             << request + "%URL% answered HTTP 503";
        QTest::newRow("no network") << int(Mode::Ok) << true << fault + "Connection refused";
        // These bodies arrive intact but are not a JSON object. They get their own warning about
        // counting as empty, in place of an HTTP error line.
        QTest::newRow("not json")
            << int(Mode::NotJson) << false
            << "-> WARNING: The settings document is not a JSON object; it counts as empty";
        QTest::newRow("json array")
            << int(Mode::JsonArray) << false
            << "-> WARNING: The settings document is not a JSON object; it counts as empty";
        QTest::newRow("invalid utf-8")
            << int(Mode::BadCharset) << false << fault + "the answer is not valid UTF-8 text";
        QTest::newRow("cut short") << int(Mode::Truncated) << false
                                   << fault + "Connection closed before the answer was complete";
        // Hang trips the 4 s transfer timeout. Slow keeps the transfer alive byte by byte and
        // trips the 8 s deadline.
        QTest::newRow("never answers")
            << int(Mode::Hang) << false << fault + "Transfer timed out after 4 s without data";
        QTest::newRow("trickles past the deadline")
            << int(Mode::Slow) << false << fault + "Request timed out after 8 s";
        QTest::newRow("gzip bomb") << int(Mode::GzipBomb) << false
                                   << fault
                + "The gzip-encoded body does not decompress (damaged, or it inflates beyond "
                  "the limit)";
        // The settings document's limit is 1 MiB, smaller than the page's limit in the retrieval
        // tests.
        QTest::newRow("10 MB") << int(Mode::Big) << false
                               << fault + "Response body exceeds the size limit of 1 MiB";
        QTest::newRow("redirect loop")
            << int(Mode::RedirectLoop) << false << fault + "Too many redirects (more than 5)";
        QTest::newRow("302 without Location")
            << int(Mode::RedirectWithoutLocation) << false
            << fault + "HTTP 302 redirect without a Location header";
    }

    void failedFetch()
    {
        QFETCH(int, mode);
        QFETCH(bool, down);
        QFETCH(QString, why);
        QVERIFY(service.setMode(Target::Settings, Mode(mode)));
        // A copy, so the port-1 address of the down row never reaches the shared endpoints used by
        // later rows.
        Endpoints run = endpoints;
        if (down)
            run.remoteSettingsUrl = QUrl("http://127.0.0.1:1/info.brisvane.skyfold.json");
        // The placeholder is filled with the address actually requested, including the port-1 one.
        why.replace("%URL%", run.remoteSettingsUrl.toString());
        RemoteSettings remote(
            *state, run, http, installed, [this](auto step) { frameSteps << step; });
        LogTap tap([this](const QString &l) { lines << l; });
        remote.start();
        // Allows far more than the 8 s deadline of the slowest rows.
        QTRY_COMPARE_WITH_TIMEOUT(frameSteps.size(), 1, 30000);
        // Before the frame step runs, the state already holds an empty object, so the forecast
        // does not wait on a failed fetch.
        QVERIFY(state->remoteSettings().has_value());
        QCOMPARE(*state->remoteSettings(), QJsonObject());
        frameSteps.takeFirst()();
        // Exactly two lines in this order: why the fetch failed, then one update warning.
        QCOMPARE(lines,
            (QStringList {
                why, "-> WARNING: Information about updates is currently unavailable ..." }));
        QVERIFY(page.notices.isEmpty());
        QCOMPARE(state->forecastUrlTemplate(),
            AppState::defaultForecastUrlTemplate(endpoints.serviceBase));
    }

    void templateOverride_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("checked");
        // Only the text "true" with an https URL replaces the template. "false", a JSON true, a
        // file URL and a javascript URL all keep the default. Every row still runs the update
        // check.
        QTest::newRow("text true") << int(Mode::Ok) << "true"
                                   << "https://other.example/p?f=%fdate%" << true << true;
        QTest::newRow("text false") << int(Mode::Ok) << "false"
                                    << "https://other.example/p" << false << true;
        QTest::newRow("json true") << int(Mode::UpdateUrlBool) << ""
                                   << "https://other.example/p" << false << true;
        QTest::newRow("file scheme") << int(Mode::Ok) << "true"
                                     << "file:///etc/passwd?%row%" << false << true;
        QTest::newRow("custom scheme") << int(Mode::Ok) << "true"
                                       << "javascript:alert(1)" << false << true;
    }

    void templateOverride()
    {
        QFETCH(int, mode);
        QFETCH(QString, updateUrl);
        QFETCH(QString, url);
        QFETCH(bool, replaced);
        QFETCH(bool, checked);
        service.setMode(Target::Settings, Mode(mode));
        if (!updateUrl.isEmpty())
            service.setUpdateUrl(updateUrl);
        service.setTemplateUrl(url);
        RemoteSettings remote(
            *state, endpoints, http, installed, [this](auto step) { frameSteps << step; });
        LogTap tap([this](const QString &l) { lines << l; });
        remote.start();
        QTRY_VERIFY(state->remoteSettings().has_value());
        // One frame step is expected whenever the update check runs.
        QTRY_COMPARE(frameSteps.size(), checked ? 1 : 0);
        QCOMPARE(state->forecastUrlTemplate() == url, replaced);
        QCOMPARE(lines.contains("-> New URL: " + url), replaced);
        // When the document asked for replacement but the URL was refused, some warning line must
        // say so.
        if (updateUrl == "true" && !replaced)
            QVERIFY(lines.join('\n').contains("-> WARNING: "));
    }

    void buildAsJsonNumber()
    {
        RemoteSettings remote(
            *state, endpoints, http, installed, [this](auto step) { frameSteps << step; });
        LogTap tap([this](const QString &l) { lines << l; });
        // arrive is fed a literal document without the network, through a coroutine lambda that is
        // called at once. It holds remote by reference, so remote must live until the task ends;
        // the waits below keep it alive.
        [](RemoteSettings &r) -> QCoro::Task<> { co_await r.arrive(R"({"build": 120})"); }(remote);
        QTRY_COMPARE(frameSteps.size(), 1);
        frameSteps.takeFirst()();
        QVERIFY(page.notices.isEmpty());
        // A JSON-number build produces only the update warning: no notice and no other line.
        QCOMPARE(lines,
            QStringList { "-> WARNING: Information about updates is currently unavailable ..." });
    }

    // arrive completes and stores the document, but no frame step is queued and the template is
    // untouched. A url that is not text ends the arrival before the update check.
    void urlNotAStringStopsTheArrival()
    {
        RemoteSettings remote(
            *state, endpoints, http, installed, [this](auto step) { frameSteps << step; });
        bool arrived = false;
        [](RemoteSettings &r, bool &done) -> QCoro::Task<> {
            co_await r.arrive(R"({"build": "120", "update_url": "true", "url": 5})");
            done = true;
        }(remote, arrived);
        // done is set only after arrive returns, so this wait proves arrive completed rather than
        // hung.
        QTRY_VERIFY(arrived);
        QVERIFY(state->remoteSettings().has_value());
        QVERIFY(frameSteps.isEmpty());
        QCOMPARE(state->forecastUrlTemplate(),
            AppState::defaultForecastUrlTemplate(endpoints.serviceBase));
    }

    void noPageFrame()
    {
        // Removes every connection from the key to the page, so no one is listening.
        state->scaffoldKey()->disconnect(&page); // the page is gone
        service.setBuild("999");
        RemoteSettings remote(
            *state, endpoints, http, installed, [this](auto step) { frameSteps << step; });
        LogTap tap([this](const QString &l) { lines << l; });
        remote.start();
        QTRY_COMPARE(frameSteps.size(), 1);
        // Build 999 is newer than 118, yet with no page listening the step logs the unavailable
        // warning instead of a notice.
        frameSteps.takeFirst()();
        QCOMPARE(lines,
            QStringList { "-> WARNING: Information about updates is currently unavailable ..." });
    }
};

QTEST_MAIN(TestRemoteSettings)
#include "tst_remotesettings.moc"
