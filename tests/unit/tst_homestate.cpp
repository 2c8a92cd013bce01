/*
 * Checks the home page state against its AppState through test::HomeFixture: pulling quoted script
 * variables out of a page body, filling the picture address template and its cache buster,
 * deciding whether a return to the foreground reloads, and the gated rebuild. The fixture is built
 * from endpoints and, optionally, a clock lambda that captures a local `now` by reference, so a
 * test moves time by assigning to `now` between calls. test::HomeStateAccess is the way in to
 * getMeteoJSVarS and makeURL, which the tests call directly. Logging is captured with a LogTap and
 * signals with QSignalSpy.
 */
#include "base/appstate.h"
#include "base/log.h"
#include "home/homestate.h"
#include "picture/forecastview.h"
#include "tests/fakeappinfo.h"
#include "tests/homefixture.h"
#include "tests/homestateaccess.h"

#include <QSignalSpy>
#include <QtTest>

using namespace skyfold;

namespace {

// Each body row is this tag followed by variable text; the rows show the tag must open the body,
// matched regardless of case.
const QString scriptTag = QStringLiteral("<script language='JavaScript'>");

} // namespace

class TestHomeState : public QObject
{
    Q_OBJECT

private slots:
    // Rows pin the extraction rule: only NAME="value" with a non-empty double-quoted value counts;
    // blanks around =, single quotes, no quotes or an empty value give an empty result, the first
    // of duplicates wins, and the name is case-sensitive.
    void meteoVariables_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString vars = QStringLiteral(
            R"(var UM_YYYY=2026;var UM_SYYYY="2024";var UM_SMM="05";var UM_SDD="17";var UM_SST="06";</script>)");
        QTest::newRow("year") << scriptTag + vars << "UM_SYYYY"
                              << "2024";
        QTest::newRow("hour") << scriptTag + vars << "UM_SST"
                              << "06";
        QTest::newRow("capital tag") << "<SCRIPT LANGUAGE='JAVASCRIPT'>" + vars << "UM_SMM"
                                     << "05";
        // A blank or a line break before the tag is enough to find nothing, even though the
        // variable is present.
        QTest::newRow("blank before tag") << " " + scriptTag + vars << "UM_SMM"
                                          << "";
        QTest::newRow("line break before tag") << "\n" + scriptTag + vars << "UM_SMM"
                                               << "";
        QTest::newRow("empty body") << ""
                                    << "UM_SMM"
                                    << "";
        QTest::newRow("blanks around =") << scriptTag + R"(var UM_SMM = "05";)"
                                         << "UM_SMM"
                                         << "";
        QTest::newRow("single quotes") << scriptTag + R"(var UM_SMM='05';)"
                                       << "UM_SMM"
                                       << "";
        QTest::newRow("unquoted") << scriptTag + R"(var UM_YYYY=2026;)"
                                  << "UM_YYYY"
                                  << "";
        QTest::newRow("first of duplicates") << scriptTag + R"(UM_SDD="17";UM_SDD="18";)"
                                             << "UM_SDD"
                                             << "17";
        // The name is matched as a substring, not at a word start, so XUM_SDD yields UM_SDD's
        // value.
        QTest::newRow("longer name ending in it") << scriptTag + R"(var XUM_SDD="31";)"
                                                  << "UM_SDD"
                                                  << "31";
        QTest::newRow("empty digits") << scriptTag + R"(var UM_SST="";)"
                                      << "UM_SST"
                                      << "";
        QTest::newRow("missing") << scriptTag + "nothing"
                                 << "UM_SST"
                                 << "";
        QTest::newRow("case-sensitive name") << scriptTag + R"(var um_sst="06";)"
                                             << "UM_SST"
                                             << "";
    }

    void meteoVariables()
    {
        QFETCH(QString, body);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(test::HomeStateAccess::getMeteoJSVarS(body, name), expected);
    }

    void pictureAddress_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("expected");
        // The default template fills ntype, fdate, row, col, lang and a dummy parameter, the dummy
        // being the cache buster in whole seconds.
        QTest::newRow("default order")
            << AppState::defaultForecastUrlTemplate("https://h")
            << "https://h/um/metco/"
               "mgram_pict.php?ntype=0u&fdate=2024051706&row=100&col=200&lang=en&dummy=1715926353";
        QTest::newRow("without dummy") << "https://h/p?d=%fdate%&r=%row%"
                                       << "https://h/p?d=2024051706&r=100";
        // Every occurrence of a known placeholder is replaced; an unknown one such as %unknown% is
        // kept literally.
        QTest::newRow("placeholders twice, other text kept")
            << "https://h/%row%/%row%?x=%unknown%&c=%col%"
            << "https://h/100/100?x=%unknown%&c=200";
    }

    void pictureAddress()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, expected);
        // The clock is in milliseconds; the lambda reads `now` by reference, so the later
        // assignments change the time the fixture sees.
        qint64 now = 1715926353'000;
        test::HomeFixture fixture(defaultEndpoints(), [&] { return now; });
        AppState &state = fixture.state;
        MyHomePageState &home = fixture.home;
        state.setForecastUrlTemplate(urlTemplate);
        state.setForecastRunStamp("2024051706");
        state.setCityRow("100");
        state.setCityCol("200");
        QCOMPARE(test::HomeStateAccess::makeURL(home), expected);
        // The buster is the clock in whole seconds: 1715926353000 ms gives 1715926353.
        QCOMPARE(state.cacheBuster(), QStringLiteral("1715926353"));
        // The last millisecond of the same second: whole seconds, not rounded.
        now = 1715926353'999;
        QCOMPARE(test::HomeStateAccess::makeURL(home), expected);
        QCOMPARE(state.cacheBuster(), QStringLiteral("1715926353"));
        now = 1715926354'000;
        // makeURL is called here for its effect: the check after it expects the buster to follow
        // the clock to 1715926354.
        test::HomeStateAccess::makeURL(home);
        QCOMPARE(state.cacheBuster(), QStringLiteral("1715926354"));
    }

    // Back in the foreground after more than a minute: fetch anew. The
    // window's first activation is the start, which is loading already.
    void lifecycle_data()
    {
        // Per row: last load time in ms (0 for never), ms elapsed since it, whether the window had
        // been activated before, the state it changes to, and whether one rebuilt signal is
        // expected.
        QTest::addColumn<qint64>("lastLoad");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("activeBefore");
        QTest::addColumn<int>("appState");
        QTest::addColumn<bool>("reloads");
        const qint64 t = 1'790'000'000'000;
        const int active = Qt::ApplicationActive;
        // The boundary is strict: exactly 60000 ms does not reload, 60001 ms does.
        QTest::newRow("60000 ms") << t << qint64(60000) << true << active << false;
        QTest::newRow("60001 ms") << t << qint64(60001) << true << active << true;
        QTest::newRow("inactive") << t << qint64(600000) << true << int(Qt::ApplicationInactive)
                                  << false;
        QTest::newRow("hidden") << t << qint64(600000) << true << int(Qt::ApplicationHidden)
                                << false;
        QTest::newRow("suspended")
            << t << qint64(600000) << true << int(Qt::ApplicationSuspended) << false;
        // Never loaded reloads on a return to the foreground even with nothing elapsed.
        QTest::newRow("never loaded") << qint64(0) << qint64(0) << true << active << true;
        // Without an earlier activation the Active state counts as the start and does not reload,
        // even if nothing was ever loaded.
        QTest::newRow("the start's activation, never loaded")
            << qint64(0) << qint64(0) << false << active << false;
        QTest::newRow("the start's activation, 10 min")
            << t << qint64(600000) << false << active << false;
    }

    void lifecycle()
    {
        QFETCH(qint64, lastLoad);
        QFETCH(qint64, elapsed);
        QFETCH(bool, activeBefore);
        QFETCH(int, appState);
        QFETCH(bool, reloads);
        // With lastLoad 0 the clock is the fixed base plus elapsed, so for "never loaded" the
        // final check expects the whole base value as time since last load.
        qint64 now = (lastLoad ? lastLoad : 1'790'000'000'000) + elapsed;
        test::HomeFixture fixture(defaultEndpoints(), [&] { return now; });
        MyHomePageState &home = fixture.home;
        home.setLastLoadMillis(lastLoad);
        if (activeBefore) {
            // Active then Inactive stands for the start's activation followed by leaving the
            // foreground, so the transition under test is a return.
            home.onApplicationStateChanged(Qt::ApplicationActive);
            home.onApplicationStateChanged(Qt::ApplicationInactive);
        }
        // The spy is created after the setup transitions, so only the transition under test is
        // counted.
        QSignalSpy rebuilds(&home, &MyHomePageState::rebuilt);
        home.onApplicationStateChanged(Qt::ApplicationState(appState));
        QCOMPARE(rebuilds.count(), reloads ? 1 : 0);
        // Even in rows that rebuild, the time is still measured from the lastLoad set above, so
        // emitting rebuilt does not itself reset it within this call.
        QCOMPARE(home.sinceLastLoadMillis(), now - lastLoad);
    }

    // A rebuild measures once and fetches only behind both gates; it changes
    // no value.
    void rebuild()
    {
        // The endpoints point at a loopback address, so any retrieval that starts does not leave
        // the machine.
        test::HomeFixture fixture(test::endpointsAt(QStringLiteral("http://127.0.0.1:1")));
        AppState &state = fixture.state;
        MyHomePageState &home = fixture.home;
        home.setScreenSize(800, 600);
        QStringList lines;
        // While the tap lives, each logged line is appended to `lines`.
        LogTap tap([&](const QString &l) { lines << l; });
        home.reload();
        // Neither gate is open yet: the screen size is logged and no retrieval starts.
        QCOMPARE(lines, QStringList { "-> Screen size: Size(800.0, 600.0)" });
        QCOMPARE(home.retrievalsStarted(), 0);
        state.setPrefsLoaded(true);
        home.reload();
        // Preferences loaded alone still start nothing; the package info is the second gate.
        QCOMPARE(home.retrievalsStarted(), 0);
        state.setPackageInfoLoaded(true);
        const QString city = state.cityName();
        lines.clear();
        home.reload();
        QCOMPARE(home.retrievalsStarted(), 1);
        // With both gates open exactly one retrieval starts and the screen size is logged once for
        // this reload.
        QCOMPARE(lines.count("-> Screen size: Size(800.0, 600.0)"), 1);
        QCOMPARE(state.cityName(), city);
        QVERIFY(home.isLandscape());
        home.setScreenSize(700, 700);
        // Landscape needs width strictly greater than height.
        QVERIFY(!home.isLandscape()); // a square is portrait
    }

    void pageAddress()
    {
        // The run's service, whatever the build's.
        test::HomeFixture fixture(test::endpointsAt(QStringLiteral("http://127.0.0.1:8080")));
        AppState &state = fixture.state;
        MyHomePageState &home = fixture.home;
        state.setCityRow("339");
        state.setCityCol("241");
        // The address is the endpoint base plus the meteorogram page path, with row and col as set
        // and ntype=0u and lang=en fixed.
        QCOMPARE(home.pageAddress(),
            "http://127.0.0.1:8080/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en");
    }
};

// A QCoreApplication is enough for these checks.
QTEST_GUILESS_MAIN(TestHomeState)
#include "tst_homestate.moc"
