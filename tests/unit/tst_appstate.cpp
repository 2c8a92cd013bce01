/*
 * Unit tests for the application's shared state and start-up pieces: AppState's defaults and its
 * two derived favourite flags, Startup's one-time launch-screen release, the log's timestamp
 * format and tap lifetimes, and parseCommandLine's handling of options. Each slot builds its
 * objects fresh from defaultEndpoints() or from its own arguments, so no test depends on another's
 * state. The data-driven slots pair a _data table with a checking slot through QFETCH. The demo
 * row is added only when SKYFOLD_DEMO is set. QTEST_GUILESS_MAIN runs the class, so no GUI is
 * needed.
 */
#include "app/cmdline.h"
#include "base/appstate.h"
#include "base/buildsettings.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "base/startup.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace skyfold;

class TestAppState : public QObject
{
    Q_OBJECT

private slots:
    void initialValues()
    {
        AppState state(defaultEndpoints());
        // The defaults are city id 1 with grid cell row 339, column 241, the same values as the
        // first entry of the catalogue asset checked in tst_catalogue's assetIsWellFormed.
        QCOMPARE(state.cityId(), 1);
        QCOMPARE(state.cityName(), QStringLiteral("Калининград (РФ)"));
        QCOMPARE(state.cityRow(), QStringLiteral("339"));
        QCOMPARE(state.cityCol(), QStringLiteral("241"));
        QCOMPARE(state.adsRemoved(), false);
        QVERIFY(state.favorites().isEmpty());
        // The picture URL is the service base plus a fixed path whose %name% placeholders for
        // type, date, row, column, language and dummy are left unfilled at construction.
        QCOMPARE(state.forecastUrlTemplate(),
            defaultEndpoints().serviceBase
                + "/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%&col=%col%"
                  "&lang=%lang%&dummy=%dummy%");
        // This holds only while defaultEndpoints() uses an https service base.
        QVERIFY(state.forecastUrlTemplate().startsWith("https://"));
        // Nothing is loaded or measured at construction: the run stamp and cache buster are empty
        // strings and the image size is 0 by 0.
        QCOMPARE(state.forecastRunStamp(), QString());
        QCOMPARE(state.cacheBuster(), QString());
        QCOMPARE(state.imageWidth(), 0);
        QCOMPARE(state.imageHeight(), 0);
        // The catalogue and remote settings are optionals that start empty, and the three loaded
        // or known flags start false.
        QVERIFY(!state.citiesCatalogue().has_value());
        QVERIFY(!state.remoteSettings().has_value());
        QVERIFY(!state.prefsLoaded());
        QVERIFY(!state.packageInfoLoaded());
        QVERIFY(!state.hasSceenSize());
        QCOMPARE(state.menuHeight(), 30.0);
    }

    // The picture template starts on the run's service, not the build's.
    void templateFollowsTheRunsService()
    {
        // A run that overrides serviceBase, as --service-url does in the commandLine rows, must
        // get a template rebuilt from that base, so it is compared with defaultForecastUrlTemplate
        // of the run's own base.
        Endpoints run = defaultEndpoints();
        run.serviceBase = QStringLiteral("http://127.0.0.1:8080");
        const AppState state(run);
        QVERIFY(state.forecastUrlTemplate().startsWith("http://127.0.0.1:8080/um/metco/"));
        QCOMPARE(
            state.forecastUrlTemplate(), AppState::defaultForecastUrlTemplate(run.serviceBase));
    }

    void sharedScreenValues()
    {
        AppState state(defaultEndpoints());
        // favIconTrue and favIconFales share size 25 and differ in glyph, colour and style. Only
        // the off icon is outlined.
        const IconLook on = state.favIconTrue();
        QCOMPARE(on.glyph, QString(QChar(0xe838)));
        QCOMPARE(on.size, 25);
        QCOMPARE(on.color, QColor("#F44336"));
        QVERIFY(!on.outlined);
        const IconLook off = state.favIconFales();
        QCOMPARE(off.glyph, QString(QChar(0xe83a)));
        QCOMPARE(off.size, 25);
        QCOMPARE(off.color, QColor("#2196F3"));
        QVERIFY(off.outlined);
        // The dialog border uses the same colour as the off icon.
        const DialogShape shape = state.dlgShape();
        QCOMPARE(shape.radius, 20.0);
        QCOMPARE(shape.borderWidth, 3.0);
        QCOMPARE(shape.borderColor, QColor("#2196F3"));
    }

    // The two favourite rules follow every change of the city and of the
    // list, and signal only when their value changes.
    void favoriteRules()
    {
        AppState state(defaultEndpoints());
        QSignalSpy favorite(&state, &AppState::cityIsFavoriteChanged);
        QSignalSpy walkable(&state, &AppState::favoritesWalkableChanged);
        QVERIFY(!state.cityIsFavorite());
        QVERIFY(!state.favoritesWalkable());

        state.appendFavorite(1); // the current city
        QVERIFY(state.cityIsFavorite());
        QVERIFY(!state.favoritesWalkable());
        state.appendFavorite(7);
        // Walkable needs at least two favourites: it is false with {1} and true with {1, 7}. It
        // falls back to false once removing 1 leaves {7}.
        QVERIFY(state.favoritesWalkable());
        state.setCityId(7);
        QVERIFY(state.cityIsFavorite());
        QCOMPARE(favorite.count(), 1); // a favourite before and after
        // Moving to 9, which is not in {1, 7}, turns the favourite flag off and emits the second
        // favourite signal.
        state.setCityId(9);
        QVERIFY(!state.cityIsFavorite());
        state.removeFavorite(1);
        QVERIFY(!state.favoritesWalkable());
        state.setFavorites({ 9, 1 });
        QVERIFY(state.cityIsFavorite());
        QVERIFY(state.favoritesWalkable());
        // The favourite signals come from appending 1, moving to 9 and setting {9, 1}. The
        // walkable signals come from appending 7, removing 1 and setting {9, 1}. Steps that keep a
        // flag's value add no signal.
        QCOMPARE(favorite.count(), 3);
        QCOMPARE(walkable.count(), 3);

        // An empty list clears both flags, whatever the current city is.
        state.setFavorites({});
        QVERIFY(!state.cityIsFavorite());
        QVERIFY(!state.favoritesWalkable());
    }

    void launchScreenReleasedOnce()
    {
        int remote = 0, catalogue = 0;
        // Startup takes the remote-settings loader and then the catalogue loader, and calls each
        // once per startLoads. A second call runs both again, as the counts of 2 show.
        Startup startup([&] { ++remote; }, [&] { ++catalogue; });
        QSignalSpy released(&startup, &Startup::launchScreenReleasedChanged);
        startup.startLoads();
        QCOMPARE(remote, 1);
        QCOMPARE(catalogue, 1);
        startup.startLoads();
        QCOMPARE(remote, 2);
        QCOMPARE(catalogue, 2);
        QVERIFY(!startup.launchScreenReleased());
        // Releasing twice changes the flag once, so launchScreenReleasedChanged fires exactly
        // once.
        startup.releaseLaunchScreen();
        startup.releaseLaunchScreen();
        QVERIFY(startup.launchScreenReleased());
        QCOMPARE(released.count(), 1);
    }

    void logLineFormat()
    {
        // 2024-05-17 06:12:33.123456 in local time
        QDateTime when(QDate(2024, 5, 17), QTime(6, 12, 33));
        // logTimestamp takes microseconds since the epoch. The moment is built as a local
        // QDateTime, so the expected text holds in any time zone.
        const qint64 micros = when.toMSecsSinceEpoch() * 1000 + 123456;
        QCOMPARE(logTimestamp(micros), QStringLiteral("2024-05-17 06:12:33.123456"));
        // Seven microseconds shows the fraction is zero-padded to six digits, not trimmed.
        QCOMPARE(logTimestamp(when.toMSecsSinceEpoch() * 1000 + 7),
            QStringLiteral("2024-05-17 06:12:33.000007"));
    }

    // Nested taps that end out of order: each one stops hearing at its own end.
    void logTapsEndInAnyOrder()
    {
        QStringList outer, inner;
        auto first = std::make_unique<LogTap>([&](const QString &l) { outer << l; });
        auto second = std::make_unique<LogTap>([&](const QString &l) { inner << l; });
        debugPrint(QStringLiteral("both"));
        // The earlier tap is destroyed first. The later one must keep receiving lines until its
        // own reset.
        first.reset();
        debugPrint(QStringLiteral("second only"));
        second.reset();
        // After both resets neither list grows, so a destroyed tap is no longer called.
        debugPrint(QStringLiteral("none"));
        QCOMPARE(outer, QStringList { "both" });
        QCOMPARE(inner, (QStringList { "both", "second only" }));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("serviceBase");
        QTest::addColumn<QString>("settingsUrl");
        // Each row expecting Run gives the endpoints the parse must yield. Defaults come from
        // defaultEndpoints(), so the table follows whatever base the build uses.
        const QString defBase = defaultEndpoints().serviceBase;
        const QString defSettings = defaultEndpoints().remoteSettingsUrl.toString();
        using A = CommandLine::Action;
        QTest::newRow("none") << QStringList {} << int(A::Run) << defBase << defSettings;
        QTest::newRow("service") << QStringList { "--service-url", "http://127.0.0.1:8080" }
                                 << int(A::Run) << "http://127.0.0.1:8080" << defSettings;
        // The trailing slash is dropped from the service base, and the --name=value form parses
        // like the two-argument form.
        QTest::newRow("service slash") << QStringList { "--service-url=http://127.0.0.1:8080/" }
                                       << int(A::Run) << "http://127.0.0.1:8080" << defSettings;
        QTest::newRow("settings") << QStringList { "--settings-url", "http://127.0.0.1:9/s.json" }
                                  << int(A::Run) << defBase << "http://127.0.0.1:9/s.json";
        QTest::newRow("help") << QStringList { "--help" } << int(A::Help) << defBase << defSettings;
        QTest::newRow("version") << QStringList { "--version" } << int(A::Version) << defBase
                                 << defSettings;
        // A file scheme and a service URL with a path are both refused with Error.
        QTest::newRow("file scheme") << QStringList { "--service-url", "file:///etc" }
                                     << int(A::Error) << defBase << defSettings;
        QTest::newRow("with path") << QStringList { "--service-url", "http://h/x" } << int(A::Error)
                                   << defBase << defSettings;
        QTest::newRow("not a url")
            << QStringList { "--settings-url", "::" } << int(A::Error) << defBase << defSettings;
        QTest::newRow("missing value")
            << QStringList { "--service-url" } << int(A::Error) << defBase << defSettings;
        QTest::newRow("unknown") << QStringList { "--frobnicate" } << int(A::Error) << defBase
                                 << defSettings;
        // Options Qt consumes itself are passed over, whether their value is separate or joined
        // with =. An unknown single-dash option still gives Error.
        QTest::newRow("Qt's options") << QStringList { "-platform", "offscreen", "-qwindowgeometry",
            "300x400+0+0", "-reverse", "--service-url", "http://127.0.0.1:8080" }
                                      << int(A::Run) << "http://127.0.0.1:8080" << defSettings;
        QTest::newRow("Qt's option with =")
            << QStringList { "-qmljsdebugger=port:3768" } << int(A::Run) << defBase << defSettings;
        QTest::newRow("short help")
            << QStringList { "-h" } << int(A::Help) << defBase << defSettings;
        QTest::newRow("unknown single dash")
            << QStringList { "-frobnicate" } << int(A::Error) << defBase << defSettings;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, serviceBase);
        QFETCH(QString, settingsUrl);
        // The program name is prepended as the first argument, as in a real argument list.
        const CommandLine result
            = parseCommandLine(QStringList { "skyfold" } + args, defaultEndpoints());
        QCOMPARE(int(result.action), action);
        // On Error the endpoints are not checked. The message must be non-empty and a single line.
        if (result.action == CommandLine::Action::Error) {
            QVERIFY(!result.message.isEmpty());
            QVERIFY(!result.message.contains('\n'));
            return;
        }
        QCOMPARE(result.endpoints.serviceBase, serviceBase);
        QCOMPARE(result.endpoints.remoteSettingsUrl.toString(), settingsUrl);
    }

    void commandLineInstance_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("demo");
        QTest::newRow("plain") << QStringList {} << false << false;
        QTest::newRow("service") << QStringList { "--service-url=http://127.0.0.1:1" } << true
                                 << false;
        QTest::newRow("settings") << QStringList { "--settings-url", "http://127.0.0.1:1/s.json" }
                                  << true << false;
        // The demo row exists only in builds with SKYFOLD_DEMO, because other builds reject --demo
        // (see demoRefusesOtherServices).
        if (SKYFOLD_DEMO)
            QTest::newRow("demo") << QStringList { "--demo" } << true << true;
        QTest::newRow("source") << QStringList { "--source", "point" } << true << false;
        QTest::newRow("points") << QStringList { "--points-url", "http://127.0.0.1:1" } << true
                                << false;
    }

    // Every option that changes the run keeps the instance apart from a
    // running one; a plain start hands over to it.
    void commandLineInstance()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, separate);
        QFETCH(bool, demo);
        const CommandLine result
            = parseCommandLine(QStringList { "skyfold" } + args, defaultEndpoints());
        // Every row must parse to Run. Only the plain start has separateInstance false.
        QCOMPARE(int(result.action), int(CommandLine::Action::Run));
        QCOMPARE(result.separateInstance, separate);
        QCOMPARE(result.demo, demo);
    }

    void demoRefusesOtherServices()
    {
        if (!SKYFOLD_DEMO) {
            // A build without the demonstration does not know the option.
            const CommandLine result = parseCommandLine(
                { QStringLiteral("skyfold"), QStringLiteral("--demo") }, defaultEndpoints());
            QCOMPARE(int(result.action), int(CommandLine::Action::Error));
            QCOMPARE(result.message, QStringLiteral("Unknown option 'demo'."));
            return;
        }
        // In a demo build, --demo combined with any option that picks another service, settings or
        // points source gives Error.
        for (const QString &other : { QStringLiteral("--service-url=http://127.0.0.1:1"),
                 QStringLiteral("--settings-url=http://127.0.0.1:1/s.json"),
                 QStringLiteral("--points-url=http://127.0.0.1:1") }) {
            const CommandLine result = parseCommandLine(
                { QStringLiteral("skyfold"), QStringLiteral("--demo"), other }, defaultEndpoints());
            QCOMPARE(int(result.action), int(CommandLine::Action::Error));
        }
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"
