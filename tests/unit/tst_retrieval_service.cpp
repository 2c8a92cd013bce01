// The retrieval against the project's fake weather service on 127.0.0.1.
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "home/homestate.h"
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

// Drives the home state's getPage, reached through HomeStateAccess, via the shared retrieveWith
// helper. The Outcome tells whether it finished, whether it failed, and what picture it gave.
Outcome retrieve(MyHomePageState &home)
{
    return test::retrieveWith(home, test::HomeStateAccess::getPage);
}

} // namespace

// Runs the forecast retrieval (the service page first, then the picture) against the fake service.
// It checks picture sizes, the crop, log lines, and what each fault leaves in the state and home
// page.
class TestRetrievalService : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;
    // The clock handed to each fixture, in milliseconds; the picture URL's dummy parameter is now
    // / 1000. Tests move it forward by hand.
    qint64 now = 1'790'000'000'000;
    std::unique_ptr<test::HomeFixture> fixture;
    MyHomePageState *home = nullptr;
    QStringList lines;
    // Made in init and dropped in cleanup before the fixture.
    std::unique_ptr<LogTap> tap;

    // Joins the query string of every picture request the fake has seen, with '|' between them.
    QString pictureRequestsJoined() const
    {
        QStringList out;
        for (const auto &r : service.requests(Target::Picture))
            out << r.query;
        return out.join('|');
    }

    AppState &state() { return fixture->state; }

    // A home page on the given service base (the fake's by default).
    std::unique_ptr<test::HomeFixture> makeHome(const QString &base = {})
    {
        // The fixture reads the clock through this lambda, so changing now changes the times of
        // the next retrieval.
        auto made = std::make_unique<test::HomeFixture>(
            test::endpointsAt(base.isEmpty() ? service.baseUrl().toString() : base),
            [this] { return now; });
        // Only the hanging answers reach the first, the trickling ones the second.
        // Long enough for a busy machine and a sanitizer build.
        made->http.setTransferTimeout(4000);
        made->http.setDeadline(8000);
        return made;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(service.listen() != 0);
        // The page reports this model run, and tests expect it back as the run stamp.
        service.setModelRun(QDateTime(QDate(2024, 5, 17), QTime(6, 0), Qt::UTC));
    }

    void init()
    {
        service.reset();
        // Set again after reset, so every test starts from the same run.
        service.setModelRun(QDateTime(QDate(2024, 5, 17), QTime(6, 0), Qt::UTC));
        service.setSlowInterval(100); // a byte well within the transfer timeout
        // A fresh fixture for each test, so the picture, sizes and load time start out empty.
        fixture = makeHome();
        home = &fixture->home;
        lines.clear();
        tap = std::make_unique<LogTap>([this](const QString &l) { lines << l; });
    }

    void cleanup()
    {
        // Reverse of the order in init: the tap goes first, then the fixture it was recording.
        tap.reset();
        fixture.reset();
    }

    void success_data()
    {
        QTest::addColumn<bool>("adsRemoved");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("result");
        // The source is 540x660 with the band and 630x700 otherwise. Cropping gives 540x540 and
        // 630x580, so it removes 120 rows in both cases.
        QTest::newRow("with band") << false << 540 << QSize(540, 660);
        QTest::newRow("cropped") << true << 540 << QSize(540, 540);
        QTest::newRow("630 cropped") << true << 630 << QSize(630, 580);
    }

    void success()
    {
        QFETCH(bool, adsRemoved);
        QFETCH(int, width);
        QFETCH(QSize, result);
        state().setAdsRemoved(adsRemoved);
        service.setPictureWidth(width);
        const Outcome o = retrieve(*home);
        QVERIFY(o.finished);
        QVERIFY(!o.failed);
        QCOMPARE(o.picture.image.size(), result);
        // sourceSize keeps the uncropped size even when the image was cropped.
        QCOMPARE(o.picture.sourceSize, QSize(width, width == 540 ? 660 : 700));
        QCOMPARE(o.picture.cropped, adsRemoved);
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2024051706"));
        QCOMPARE(state().imageWidth(), width);
        QCOMPARE(state().imageHeight(), width == 540 ? 660 : 700);
        // The load time is the fixture clock at the moment of retrieval.
        QCOMPARE(home->lastLoadMillis(), now);
        const QString base = service.baseUrl().toString();
        // Three lines in order: the page request, the picture request with the run stamp as fdate
        // and now / 1000 as dummy, then the source size.
        QCOMPARE(lines.value(0),
            "-> getPage(mainpage):  " + base
                + "/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en");
        QCOMPARE(lines.value(1),
            "-> getImage(forecast):  " + base
                + "/um/metco/mgram_pict.php?ntype=0u&fdate=2024051706&row=339&col=241"
                  "&lang=en&dummy=1790000000");
        QCOMPARE(lines.value(2),
            QStringLiteral("-> Image size: %1x%2").arg(width).arg(width == 540 ? 660 : 700));
    }

    void serviceDown()
    {
        const auto down = makeHome(QStringLiteral("http://127.0.0.1:1"));
        const Outcome o = retrieve(down->home);
        QVERIFY(o.failed);
        // Only the page request line and its error line appear; no picture is asked for.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].startsWith("<!> Error during HTTP request: "));
        QVERIFY(lines[1].size() > QString("<!> Error during HTTP request: ").size());
        // Nothing was stored: no run stamp and no load time.
        QCOMPARE(down->state.forecastRunStamp(), QString());
        QCOMPARE(down->home.lastLoadMillis(), 0);
    }

    // Faults after one good retrieval: what the second one gives and what
    // it leaves behind.
    void faultAfterSuccess_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("keepsPicture"); // the earlier picture comes back unchanged
        QTest::addColumn<bool>("sizesZero");
        // A 404 or 503 on either target, after one success, gives back the earlier picture without
        // failing. Damaged picture content fails and zeroes the sizes. Transport faults fail and
        // leave the sizes alone.
        QTest::newRow("page 503") << int(Target::Page) << int(Mode::Unavailable) << false << true
                                  << false;
        QTest::newRow("page 404") << int(Target::Page) << int(Mode::NotFound) << false << true
                                  << false;
        QTest::newRow("page invalid in its charset")
            << int(Target::Page) << int(Mode::BadCharset) << true << false << false;
        QTest::newRow("page cut short")
            << int(Target::Page) << int(Mode::Truncated) << true << false << false;
        QTest::newRow("picture 404")
            << int(Target::Picture) << int(Mode::NotFound) << false << true << false;
        QTest::newRow("picture 503")
            << int(Target::Picture) << int(Mode::Unavailable) << false << true << false;
        QTest::newRow("picture html")
            << int(Target::Picture) << int(Mode::Html) << true << false << true;
        QTest::newRow("picture garbage")
            << int(Target::Picture) << int(Mode::Garbage) << true << false << true;
        QTest::newRow("picture empty")
            << int(Target::Picture) << int(Mode::Empty) << true << false << true;
        QTest::newRow("picture 20000x20000")
            << int(Target::Picture) << int(Mode::Huge) << true << false << true;
        QTest::newRow("picture cut short")
            << int(Target::Picture) << int(Mode::Truncated) << true << false << false;
        QTest::newRow("picture never answers")
            << int(Target::Picture) << int(Mode::Hang) << true << false << false;
        QTest::newRow("picture redirect loop")
            << int(Target::Picture) << int(Mode::RedirectLoop) << true << false << false;
        QTest::newRow("page never answers")
            << int(Target::Page) << int(Mode::Hang) << true << false << false;
        QTest::newRow("page trickles")
            << int(Target::Page) << int(Mode::Slow) << true << false << false;
        QTest::newRow("picture trickles")
            << int(Target::Picture) << int(Mode::Slow) << true << false << false;
        QTest::newRow("page of 10 MB")
            << int(Target::Page) << int(Mode::Big) << true << false << false;
        QTest::newRow("page gzip bomb")
            << int(Target::Page) << int(Mode::GzipBomb) << true << false << false;
        QTest::newRow("picture gzip bomb")
            << int(Target::Picture) << int(Mode::GzipBomb) << true << false << false;
        // An unknown charset label neither fails nor keeps the old picture: a new picture is
        // loaded.
        QTest::newRow("page under an unknown charset")
            << int(Target::Page) << int(Mode::UnknownCharset) << false << false << false;
    }

    void faultAfterSuccess()
    {
        QFETCH(int, target);
        QFETCH(int, mode);
        QFETCH(bool, fails);
        QFETCH(bool, keepsPicture);
        QFETCH(bool, sizesZero);
        // The crop is on for the first retrieval, so a kept picture is the cropped one, while the
        // state's height stays the source height of 660.
        state().setAdsRemoved(true);
        const Outcome first = retrieve(*home);
        QVERIFY(!first.failed);
        const qint64 loadedAt = home->lastLoadMillis();
        // Two minutes later, so a new load time can be told apart from loadedAt.
        now += 120'000;
        QVERIFY(service.setMode(Target(target), Mode(mode)));
        // Cleared so only the second retrieval's lines are checked.
        lines.clear();
        const Outcome second = retrieve(*home);
        QCOMPARE(second.failed, fails);
        if (keepsPicture) {
            // No second crop, no new sizes, no new load time.
            QCOMPARE(second.picture.image, first.picture.image);
            QCOMPARE(home->lastLoadMillis(), loadedAt);
            QCOMPARE(state().imageHeight(), 660);
        }
        // Content the decoder rejects still counts as a load at the current time, with its size
        // logged as 0x0.
        if (sizesZero) {
            QVERIFY(lines.contains("-> Image size: 0x0"));
            QCOMPARE(state().imageWidth(), 0);
            QCOMPARE(state().imageHeight(), 0);
            QCOMPARE(home->lastLoadMillis(), now);
        }
        // A failed page stops before the picture, so only the first retrieval's picture request
        // exists.
        if (Target(target) == Target::Page && fails) {
            QCOMPARE(home->lastLoadMillis(), loadedAt);
            QVERIFY(service.requests(Target::Picture).size() == 1);
        }
    }

    // The crop command while the page fails: the picture that comes back is
    // still the uncropped one and says so, so its mask keeps the band's offset.
    void cropCommandWhilePageFails()
    {
        // The first retrieval runs with the crop off, so the picture kept for the next one is
        // uncropped.
        QVERIFY(!retrieve(*home).failed);
        state().setAdsRemoved(true);
        service.setMode(Target::Page, Mode::Unavailable);
        const Outcome o = retrieve(*home);
        QVERIFY(!o.failed);
        QCOMPARE(o.picture.image.size(), QSize(540, 660));
        QCOMPARE(o.picture.sourceSize, QSize(540, 660));
        // The earlier picture comes back as it was, not cropped after the fact.
        QVERIFY(!o.picture.cropped);
    }

    // Every failed request of a first retrieval (page or picture) ends in the
    // error mark with one line that says why: the status, or the transport
    // fault in words, a timeout as a timeout and not as a cancellation.
    void failureLoggedOnce_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason"); // what follows "<!> Error during HTTP request: "
        const int page = int(Target::Page);
        const int picture = int(Target::Picture);
        const QString pageAddress
            = "%BASE%/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en";
        const QString pictureAddress = "%BASE%/um/metco/mgram_pict.php?ntype=0u&fdate=2024051706"
                                       "&row=339&col=241&lang=en&dummy=%NOW%";
        // Each fault is added for both the page and the picture. Only status rows include the
        // request address; transport rows give the fault alone.
        for (const auto &[target, address] :
            { std::pair(page, pageAddress), std::pair(picture, pictureAddress) }) {
            const char *name = target == page ? "page" : "picture";
            QTest::addRow("%s 404", name)
                << target << int(Mode::NotFound) << address + " answered HTTP 404";
            QTest::addRow("%s 503", name)
                << target << int(Mode::Unavailable) << address + " answered HTTP 503";
            QTest::addRow("%s cut short", name)
                << target << int(Mode::Truncated)
                << "Connection closed before the answer was complete";
            QTest::addRow("%s never answers", name)
                << target << int(Mode::Hang) << "Transfer timed out after 4 s without data";
            QTest::addRow("%s trickles", name)
                << target << int(Mode::Slow) << "Request timed out after 8 s";
            QTest::addRow("%s redirect loop", name)
                << target << int(Mode::RedirectLoop) << "Too many redirects (more than 5)";
            QTest::addRow("%s 308 loop", name)
                << target << int(Mode::PermanentRedirectLoop) << "Too many redirects (more than 5)";
            QTest::addRow("%s 302 without Location", name)
                << target << int(Mode::RedirectWithoutLocation)
                << "HTTP 302 redirect without a Location header";
            QTest::addRow("%s gzip bomb", name)
                << target << int(Mode::GzipBomb)
                << "The gzip-encoded body does not decompress (damaged, or it inflates beyond the "
                   "limit)";
        }
        // Page-only rows: the page's size limit is 4 MiB, and only the page text is decoded in its
        // character set.
        QTest::newRow("page of 10 MB")
            << page << int(Mode::Big) << "Response body exceeds the size limit of 4 MiB";
        QTest::newRow("page invalid in its charset")
            << page << int(Mode::BadCharset)
            << "The service page is not valid text in its character set UTF-8";
    }

    void failureLoggedOnce()
    {
        QFETCH(int, target);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        // The placeholders take the fake's base and the dummy value now / 1000 that the picture
        // URL carries.
        reason.replace("%BASE%", service.baseUrl().toString())
            .replace("%NOW%", QString::number(now / 1000));
        QVERIFY(service.setMode(Target(target), Mode(mode)));
        // Starts the retrieval the way the page does; the view turning to the Error look marks its
        // end.
        test::HomeStateAccess::forecast(*home);
        QTRY_COMPARE_WITH_TIMEOUT(home->forecastView()->look(), ForecastView::Look::Error, 30000);
        // Only lines that begin with "<!> " are errors, and exactly one is expected.
        const QStringList failures = lines.filter(QRegularExpression("^<!> "));
        QCOMPARE(failures, QStringList { "<!> Error during HTTP request: " + reason });
        // A failed page never leads to a picture request.
        if (Target(target) == Target::Page)
            QVERIFY(service.requests(Target::Picture).isEmpty());
    }

    // At exit every request under way is given up and its coroutine ends,
    // quietly, rather than waiting on a reply that will never finish.
    void shutdownEndsPendingRetrievals_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("page") << int(Target::Page);
        QTest::newRow("picture") << int(Target::Picture);
    }

    void shutdownEndsPendingRetrievals()
    {
        QFETCH(int, target);
        // Its own fixture, so shutting down its http leaves the shared fixture untouched.
        const auto own = makeHome();
        MyHomePageState &ownHome = own->home;
        service.setMode(Target(target), Mode::Hang);
        Outcome outcome;
        // The coroutine starts at once and runs until getPage waits on the hanging request. A
        // cancellation is caught and counts as a failure; finished is set on both paths.
        [](MyHomePageState &h, Outcome &o) -> QCoro::Task<> {
            try {
                o.picture = (co_await (h.*test::HomeStateAccess::getPage)(nullptr))
                                .value_or(ForecastPicture {});
            } catch (const HttpCancelled &) {
                o.failed = true;
            }
            o.finished = true;
        }(ownHome, outcome);
        // Waits until the request has reached the fake, so shutdown finds it still under way.
        QTRY_COMPARE(service.requests(Target(target)).size(), 1);
        QVERIFY(!outcome.finished);
        own->http.shutdown();
        QVERIFY(outcome.finished); // at once, not at some later turn
        QVERIFY(outcome.failed);
        // Giving up a request logs no error line.
        QVERIFY(!lines.join('\n').contains("<!>"));
        // Later requests are refused the same way.
        QVERIFY(retrieve(ownHome).failed);
    }

    // The page is read in the character set it declares; a label no decoder
    // knows does not stop the scan of its ASCII script.
    void pageInItsCharsetIsRead()
    {
        for (const Mode mode : { Mode::Charset, Mode::UnknownCharset }) {
            QVERIFY(service.setMode(Target::Page, mode));
            // Cleared first, so each pass has to set the stamp anew.
            state().setForecastRunStamp(QString());
            QVERIFY2(!retrieve(*home).failed, qPrintable(fake::modeName(mode)));
            QCOMPARE(state().forecastRunStamp(), QStringLiteral("2024051706"));
        }
    }

    // A page that does not open with the script tag gives an empty run
    // stamp, and the picture is asked for all the same.
    void pageWithoutScriptStillAsksForPicture()
    {
        QVERIFY(!retrieve(*home).failed);
        QCOMPARE(state().forecastRunStamp(), QStringLiteral("2024051706"));
        service.clearRequests();
        // The run stamp is taken only from a script at the top of the page.
        service.setMode(Target::Page, Mode::Html); // an HTML page without any script
        const Outcome o = retrieve(*home);
        QCOMPARE(state().forecastRunStamp(), QString());
        const auto pictures = service.requests(Target::Picture);
        QCOMPARE(pictures.size(), 1);
        // The empty stamp still goes into the picture URL as an empty fdate.
        QVERIFY2(
            pictures.first().query.contains("&fdate=&row="), qPrintable(pictures.first().query));
        QVERIFY(!o.failed); // the service still answers with its newest run
    }

    void redirectFollowed()
    {
        // The picture comes through a redirect, and its width proves the redirect was followed.
        service.setMode(Target::Picture, Mode::Redirect);
        QVERIFY(!retrieve(*home).failed);
        QCOMPARE(state().imageWidth(), 540);
    }

    void firstRetrievalPageError()
    {
        // With no earlier picture to fall back on, a page error on the first retrieval fails, and
        // no picture is asked for.
        service.setMode(Target::Page, Mode::Unavailable);
        QVERIFY(retrieve(*home).failed); // nothing to show yet
        QVERIFY(service.requests(Target::Picture).isEmpty());
    }

    // A newer retrieval gives up the one before it: the late answer for the
    // first city never replaces the second city's picture.
    void newerRetrievalWins()
    {
        // An empty settings document, as a failed fetch leaves it, so the forecast does not wait
        // for one.
        state().setRemoteSettings({});
        // Only the first picture request hangs, so the second city's request is answered.
        service.setMode(Target::Picture, Mode::Hang, 1);
        state().setCityRow("100");
        state().setCityCol("200");
        test::HomeStateAccess::forecast(*home);
        // Waits until the first city's request is hanging before starting the second retrieval.
        QTRY_COMPARE(service.requests(Target::Picture).size(), 1);
        state().setCityRow("339");
        state().setCityCol("241");
        test::HomeStateAccess::forecast(*home);
        QTRY_COMPARE_WITH_TIMEOUT(
            home->forecastView()->look(), ForecastView::Look::Finished, 10000);
        QCOMPARE(service.requests(Target::Picture).size(), 2);
        QVERIFY(service.requests(Target::Picture).last().query.contains("row=339&col=241"));
        // Two retrievals were started, and giving up the first one logged no error.
        QCOMPARE(home->retrievalsStarted(), 2);
        QVERIFY(!lines.join('\n').contains("<!>"));
    }
};

QTEST_MAIN(TestRetrievalService)
#include "tst_retrieval_service.moc"
