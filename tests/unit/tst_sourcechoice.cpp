// The choice of forecast source: command line over the settings document over
// the build, the settings key's log lines, and the point API's base address.
#include "app/cmdline.h"
#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/remotesettings.h"
#include "base/sourcechoice.h"
#include "tests/fakeappinfo.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace skyfold;

namespace {

using NoInfo = test::FakeAppInfo;

using Source = std::optional<ForecastSource>;
// Short aliases keep the data rows readable; `automatic` is used because `auto` is a C++ keyword.
constexpr auto picture = ForecastSource::Picture;
constexpr auto point = ForecastSource::Point;
constexpr auto metno = ForecastSource::Metno;
constexpr auto automatic = ForecastSource::Auto;

} // namespace

// Registers the optional source with Qt's meta-type system so QTest::addColumn<Source> and QFETCH
// can carry it in data rows; an empty Source means no source was given or the name was not
// recognised.
Q_DECLARE_METATYPE(Source)

class TestForecastSource : public QObject
{
    Q_OBJECT

private slots:
    void names()
    {
        QCOMPARE(forecastSourceFromName(u"picture"), Source(picture));
        QCOMPARE(forecastSourceFromName(u"point"), Source(point));
        QCOMPARE(forecastSourceFromName(u"metno"), Source(metno));
        QCOMPARE(forecastSourceFromName(u"auto"), Source(automatic));
        QCOMPARE(forecastSourceName(automatic), QStringLiteral("auto"));
        // Matching is exact and case-sensitive: a capitalised name and the empty text both give an
        // empty optional, while each lower-case name maps to its enumerator and back.
        QCOMPARE(forecastSourceFromName(u"Point"), Source());
        QCOMPARE(forecastSourceFromName(u""), Source());
        QCOMPARE(forecastSourceName(point), QStringLiteral("point"));
        // A build from source shows the service's pictures unless told otherwise.
        QCOMPARE(forecastSourceName(builtForecastSource()), QStringLiteral(SKYFOLD_BUILT_SOURCE));
    }

    // The settings document's member, over a build choice and a command line.
    void settingsMember_data()
    {
        // The built and result columns carry ForecastSource as int, and the test casts back with
        // ForecastSource(built) before use.
        QTest::addColumn<int>("built");
        QTest::addColumn<Source>("commandLine");
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("log");
        // `none` is the empty expected log. The test predicts changed emissions by counting "->
        // New source" lines, so any row that expects no log also expects no signal.
        const QStringList none;
        const QStringList newPoint { "-> New source: point" };
        // An empty document has no source member, so the built source stays and nothing is logged.
        QTest::newRow("absent") << int(picture) << Source() << "{}" << int(picture) << none;
        QTest::newRow("point") << int(picture) << Source() << R"({"source":"point"})" << int(point)
                               << newPoint;
        QTest::newRow("picture over a point build")
            << int(point) << Source() << R"({"source":"picture"})" << int(picture)
            << QStringList { "-> New source: picture" };
        // A document naming the source already in force logs nothing and emits nothing: only an
        // actual change is announced.
        QTest::newRow("same as built")
            << int(point) << Source() << R"({"source":"point"})" << int(point) << none;
        // A command-line source wins over the document, with neither a log line nor a signal,
        // whichever source the document names.
        QTest::newRow("command line stronger")
            << int(picture) << Source(picture) << R"({"source":"point"})" << int(picture) << none;
        QTest::newRow("command line point")
            << int(picture) << Source(point) << R"({"source":"picture"})" << int(point) << none;
        // The unknown value is written after this prefix as JSON would show it: text in quotes,
        // numbers and null bare, so "grid" is logged as "grid" with its quotes and 1 as 1.
        const QString warning = "-> WARNING: Ignoring an unknown forecast source: ";
        QTest::newRow("auto") << int(picture) << Source() << R"({"source":"auto"})"
                              << int(automatic) << QStringList { "-> New source: auto" };
        QTest::newRow("command line metno over auto")
            << int(point) << Source(metno) << R"({"source":"auto"})" << int(metno) << none;
        QTest::newRow("unknown") << int(picture) << Source() << R"({"source":"grid"})"
                                 << int(picture) << QStringList { warning + "\"grid\"" };
        // Upper case is refused like any unknown name, and the point build stays in force.
        QTest::newRow("upper case") << int(point) << Source() << R"({"source":"PICTURE"})"
                                    << int(point) << QStringList { warning + "\"PICTURE\"" };
        QTest::newRow("not a text") << int(picture) << Source() << R"({"source":1})" << int(picture)
                                    << QStringList { warning + "1" };
        QTest::newRow("null") << int(picture) << Source() << R"({"source":null})" << int(picture)
                              << QStringList { warning + "null" };
    }

    // Builds only what RemoteSettings needs, attaches the SourceChoice to it, then feeds the same
    // document through arrive() twice to check both the first effect and that a repeat adds no
    // change.
    void settingsMember()
    {
        QFETCH(int, built);
        QFETCH(Source, commandLine);
        QFETCH(QString, document);
        QFETCH(int, result);
        QFETCH(QStringList, log);

        QNetworkAccessManager nam;
        HttpClient http(nam);
        NoInfo info;
        const Endpoints endpoints = defaultEndpoints();
        AppState state(endpoints);
        // With an empty commandLine the built source applies until a document changes it; a given
        // one wins over both.
        SourceChoice choice(ForecastSource(built), commandLine);
        // The last argument is a callback that discards whatever it receives.
        RemoteSettings remote(state, endpoints, http, info, [](auto) {});
        // Attached before the first arrive() so the document's source member reaches this choice.
        remote.setSourceChoice(&choice);
        QSignalSpy changed(&choice, &SourceChoice::changed);
        QStringList lines;
        // LogTap hands every log line written while it lives to the lambda, so `lines` holds
        // exactly what each arrive() writes.
        LogTap tap([&lines](const QString &l) { lines << l; });

        remote.arrive(document);
        QCOMPARE(int(choice.current()), result);
        QCOMPARE(lines, log);
        // Each "-> New source" line pairs with one changed emission: the "point" row expects one
        // line and one signal, the "unknown" row none of either.
        QCOMPARE(changed.size(), log.filter("-> New source").size());

        // The same document again changes nothing.
        lines.clear();
        // On the second arrival the signal count must not grow and no "New source" line reappears,
        // yet warnings about a bad value are written again each time, as the filter on "WARNING"
        // expects.
        remote.arrive(document);
        QCOMPARE(changed.size(), log.filter("-> New source").size());
        QCOMPARE(lines, log.filter("WARNING"));
    }

    // Under auto the point API first, MET Norway from the fall-back on,
    // announced once and kept until the end, whatever the document says
    // meanwhile; any other source never falls back.
    void fallBack()
    {
        QStringList lines;
        LogTap tap([&lines](const QString &l) { lines << l; });
        SourceChoice choice(automatic);
        QSignalSpy changed(&choice, &SourceChoice::changed);
        // effective() resolves auto to a concrete source, the point API at first, while current()
        // keeps reporting auto itself, as the "auto" row of settingsMember shows.
        QCOMPARE(choice.effective(), point);
        // Called twice on purpose: the second call must neither log a second announcement nor
        // change anything.
        choice.fallBackToMetno();
        choice.fallBackToMetno();
        QCOMPARE(choice.effective(), metno);
        QCOMPARE(lines, QStringList { "-> New source: metno" });
        QCOMPARE(changed.size(), 0); // the retrieval under way asks MET Norway itself
        // An explicit point from the settings document overrides the fall-back at once.
        choice.applySettingsValue(QJsonValue(QStringLiteral("point")));
        QCOMPARE(choice.effective(), point);
        // Going back to auto brings MET Norway, not the point API, because the fall-back is
        // remembered; the count below shows it is not announced a second time.
        choice.applySettingsValue(QJsonValue(QStringLiteral("auto")));
        QCOMPARE(choice.effective(), metno);
        QCOMPARE(lines.count("-> New source: metno"), 1);

        // A choice that is not auto ignores the fall-back request entirely.
        SourceChoice pointOnly(point);
        pointOnly.fallBackToMetno();
        QCOMPARE(pointOnly.effective(), point);
    }

    // Failing rows only check the error message, so their source and base columns are never
    // compared; they still hold defaults so every row has the same columns.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("pointsBase");
        QTest::addColumn<QString>("metnoBase");
        // Expected bases come from defaultEndpoints() itself, so the rows hold whatever the build
        // sets.
        const QString def = defaultEndpoints().pointsBase;
        const QString metnoDef = defaultEndpoints().metnoBase;
        QTest::newRow("none") << QStringList {} << true << Source() << def << metnoDef;
        QTest::newRow("point") << QStringList { "--source", "point" } << true << Source(point)
                               << def << metnoDef;
        QTest::newRow("picture") << QStringList { "--source=picture" } << true << Source(picture)
                                 << def << metnoDef;
        QTest::newRow("unknown source")
            << QStringList { "--source", "grid" } << false << Source() << def << metnoDef;
        QTest::newRow("no value") << QStringList { "--source" } << false << Source() << def
                                  << metnoDef;
        QTest::newRow("points url") << QStringList { "--points-url", "http://127.0.0.1:8080/" }
                                    << true << Source() << "http://127.0.0.1:8080" << metnoDef;
        QTest::newRow("https points") << QStringList { "--points-url", "https://api.example" }
                                      << true << Source() << "https://api.example" << metnoDef;
        // For the points base a file URL, a path after the host or a query each makes the parse
        // fail.
        QTest::newRow("points file") << QStringList { "--points-url", "file:///tmp" } << false
                                     << Source() << def << metnoDef;
        QTest::newRow("points path") << QStringList { "--points-url", "http://h/meteorograms" }
                                     << false << Source() << def << metnoDef;
        QTest::newRow("points query") << QStringList { "--points-url", "http://h/?a=1" } << false
                                      << Source() << def << metnoDef;
        QTest::newRow("metno") << QStringList { "--source", "metno" } << true << Source(metno)
                               << def << metnoDef;
        QTest::newRow("auto") << QStringList { "--source=auto" } << true << Source(automatic) << def
                              << metnoDef;
        // Unlike the points base, the MET Norway base may keep a path; only its trailing slash is
        // removed. A file URL or a query still fails.
        QTest::newRow("metno url with its path") << QStringList {
            "--metno-url", "http://127.0.0.1:8080/weatherapi/locationforecast/2.0/"
        } << true << Source() << def << "http://127.0.0.1:8080/weatherapi/locationforecast/2.0";
        QTest::newRow("metno file") << QStringList { "--metno-url", "file:///tmp/x" } << false
                                    << Source() << def << metnoDef;
        QTest::newRow("metno query") << QStringList { "--metno-url", "https://h/p?lat=1" } << false
                                     << Source() << def << metnoDef;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(Source, source);
        QFETCH(QString, pointsBase);
        QFETCH(QString, metnoBase);
        // The program name is put first, as the parser receives it in argv, so each row's args
        // hold only the options.
        const CommandLine result
            = parseCommandLine(QStringList { "skyfold" } + args, defaultEndpoints());
        // Run is the success action; any other action counts as a failed parse.
        QCOMPARE(result.action == CommandLine::Action::Run, ok);
        if (!ok) {
            // An error is one line and names its option: either it starts with the option before
            // any '=' and ": ", or it contains the first argument, e.g. "--points-url" for the
            // "points file" row.
            QVERIFY(!result.message.contains('\n'));
            QVERIFY(result.message.startsWith(args.first().section('=', 0, 0) + ": ")
                || result.message.contains(args.first()));
            return;
        }
        QCOMPARE(result.source, source);
        QCOMPARE(result.endpoints.pointsBase, pointsBase);
        QCOMPARE(result.endpoints.metnoBase, metnoBase);
    }

    void defaults()
    {
        // The points base comes from SKYFOLD_BUILT_POINTS_BASE, set at build time; the MET Norway
        // base is fixed in code.
        QCOMPARE(defaultEndpoints().pointsBase, QStringLiteral(SKYFOLD_BUILT_POINTS_BASE));
        // The help text lands in message, and it must list each option with its placeholder and
        // show the built points base.
        const CommandLine help = parseCommandLine({ "skyfold", "--help" }, defaultEndpoints());
        QVERIFY(help.message.contains("--source <SOURCE>"));
        QVERIFY(help.message.contains("--points-url <BASE>"));
        QVERIFY(help.message.contains(defaultEndpoints().pointsBase));
        QCOMPARE(defaultEndpoints().metnoBase,
            QStringLiteral("https://api.met.no/weatherapi/locationforecast/2.0"));
        QVERIFY(help.message.contains("--metno-url <BASE>"));
    }
};

QTEST_GUILESS_MAIN(TestForecastSource)
#include "tst_sourcechoice.moc"
