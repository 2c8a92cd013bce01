// The point API's answers as the service writes them: recorded answers, and
// small bodies that are broken in the ways a server or a proxy breaks them.
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <utility>

#include "data/pointanswer.h"

using namespace skyfold::point;
using namespace skyfold::hourly;

namespace {

QByteArray fixture(const char *name)
{
    // QFINDTESTDATA resolves the path against the test's source directory as well as the working
    // directory, so the fixtures are found however the binary is started; a file that cannot be
    // opened stops the whole run with qFatal rather than failing a single test.
    QFile file(QFINDTESTDATA(QStringLiteral("../fixtures/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// One series of air temperature, with its parts replaceable.
QByteArray answer(const QByteArray &values, const QByteArray &firstTimestamp = "\"1793451600\"",
    const QByteArray &interval = "3600", const QByteArray &unit = "\"Celsius\"")
{
    // The parts are spliced in as raw JSON text, so a caller passes quotes itself: the default
    // first_timestamp is a quoted string, the interval a bare number. The fixed point block (row
    // 212, col 252) and the fstart of 12Z are what bodies() checks on every accepted row.
    return "{\"data\":{\"airtmp_point\":{\"data\":[" + values + "],\"first_timestamp\":"
        + firstTimestamp + ",\"interval\":" + interval + ",\"unit\":" + unit
        + ",\"point\":{\"lat\":52.2298,\"lon\":21.0117,\"model\":\"um4\",\"grid\":\"P5\","
          "\"row\":212,\"col\":252}}},\"fstart\":\"2026-10-31T12:00:00Z\"}";
}

// The default first_timestamp of answer() is this run plus one hour, 1793448000 + 3600 =
// 1793451600, the same offset the recorded fixtures show.
constexpr qint64 recordedRun = 1793448000; // 2026-10-31 12Z

} // namespace

// Each slot feeds recorded or hand-made bodies to parsePointForecast, parseRuns, answerWarnings
// and precipitationKind, and checks either the parsed values or that a failure carries a message.
class TestPointForecast : public QObject
{
    Q_OBJECT

private slots:
    void seriesKeys()
    {
        QCOMPARE(seriesKey(Series::AirTemperature), QStringLiteral("airtmp_point"));
        QCOMPARE(seriesKey(Series::PrecipitationType), QStringLiteral("pcpttl_type_max"));
        QCOMPARE(seriesKey(Series::Storm), QStringLiteral("storm_max"));
        QCOMPARE(seriesKey(Series::Fog), QStringLiteral("fog_max"));
        // If two series shared a key, the set would hold fewer than seriesCount entries, so this
        // catches a duplicate anywhere in the enum and not only in the four keys checked above.
        QSet<QString> distinct;
        for (int i = 0; i < seriesCount; ++i)
            distinct.insert(seriesKey(Series(i)));
        QCOMPARE(distinct.size(), seriesCount);
    }

    void recordedUm4Answer()
    {
        const auto parsed = parsePointForecast(fixture("um4_60_warszawa_2026-10-31.json"));
        // The parse result converts to bool and carries error() on failure, so a broken fixture
        // reports the parser's own reason here.
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const Forecast &f = *parsed;
        QVERIFY(f.hasData());
        QCOMPARE(f.fstart, QDateTime(QDate(2026, 10, 31), QTime(12, 0), QTimeZone::utc()));
        // QDateTime equality compares instants only, so this second check is what requires the
        // time to be held in UTC and not as the same moment in another zone.
        QCOMPARE(f.fstart.offsetFromUtc(), 0);
        // Every series of the enum must be present in this answer, each with 60 hourly values
        // starting one hour after the run.
        for (int i = 0; i < seriesCount; ++i) {
            const TimeSeries *s = f.get(Series(i));
            QVERIFY2(s, qPrintable(seriesKey(Series(i))));
            QCOMPARE(s->values.size(), 60);
            QCOMPARE(s->firstTimestamp, recordedRun + 3600);
            QCOMPARE(s->interval, 3600);
        }
        QCOMPARE(f.get(Series::AirTemperature)->values.first(), 9.475);
        // timeAt(i) is the first timestamp plus i intervals: recordedRun + 3600 + 59 × 3600 =
        // recordedRun + 60 × 3600.
        QCOMPARE(f.get(Series::AirTemperature)->timeAt(59), recordedRun + 60 * 3600);
        QCOMPARE(f.get(Series::AirTemperature)->unit, QStringLiteral("Celsius"));
        QCOMPARE(f.get(Series::Precipitation)->unit, QStringLiteral("kg/m2"));
        QCOMPARE(f.get(Series::PrecipitationType)->unit, QStringLiteral("1"));
        QCOMPARE(f.get(Series::SeaLevelPressure)->unit, QStringLiteral("Pa"));
        QCOMPARE(f.get(Series::WindDirection)->unit, QStringLiteral("degree"));
        QCOMPARE(f.get(Series::WindSpeed)->unit, QStringLiteral("m/s"));
        QCOMPARE(f.get(Series::Visibility)->unit, QStringLiteral("m"));
        QCOMPARE(f.get(Series::CloudTop)->unit, QStringLiteral("km"));
        QCOMPARE(f.get(Series::Fog)->unit, QStringLiteral("%"));

        // The fill value, and only it, became NaN: cldbse45 at hours 13 and
        // 44, cldbse65 at 10 places, cldbse79 at 25.
        const auto nanIndices = [&f](Series s) {
            QList<int> out;
            const auto &v = f.get(s)->values;
            for (int i = 0; i < v.size(); ++i) {
                if (std::isnan(v[i]))
                    out.append(i);
            }
            return out;
        };
        // NaN marks a missing value, so these index lists show exactly where the fixture's fill
        // values stood; any other value turned to NaN would show up as an extra index.
        QCOMPARE(nanIndices(Series::CloudBase45), (QList<int> { 13, 44 }));
        QCOMPARE(
            nanIndices(Series::CloudBase65), (QList<int> { 0, 8, 12, 13, 22, 28, 29, 30, 44, 45 }));
        QCOMPARE(nanIndices(Series::CloudBase79).size(), 25);
        // Index 1 of the same series is a real value, so NaNs elsewhere in CloudBase79 did not
        // spread to their neighbours.
        QCOMPARE(f.get(Series::CloudBase79)->values[1], 1.462);
        QVERIFY(nanIndices(Series::CloudBase01).isEmpty());
        QVERIFY(nanIndices(Series::Visibility).isEmpty());

        // The point block is optional in the result and must be checked before it is dereferenced.
        QVERIFY(f.point);
        QCOMPARE(f.point->row, 212);
        QCOMPARE(f.point->col, 252);
        QCOMPARE(f.point->lat, 52.2298);
        QCOMPARE(f.point->lon, 21.0117);
        QCOMPARE(f.point->model, QStringLiteral("um4"));
        QCOMPARE(f.point->grid, QStringLiteral("P5"));
    }

    void recordedGfsAnswer()
    {
        const auto parsed = parsePointForecast(fixture("achelminski_meteogram_gfs_warszawa.json"));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        int absent = 0;
        for (int i = 0; i < seriesCount; ++i) {
            // A series the model does not supply comes back as a null pointer from get(); absent
            // series are counted instead of failing, and every present one must hold 240 hourly
            // values.
            const TimeSeries *s = parsed->get(Series(i));
            if (!s) {
                ++absent;
                continue;
            }
            QCOMPARE(s->values.size(), 240);
            QCOMPARE(s->firstTimestamp, qint64(1793685600 + 3600));
        }
        // Fifteen absent series still leave the answer with data: hasData() needs some series, not
        // all of them.
        QCOMPARE(absent, 15);
        QVERIFY(!parsed->get(Series::AirTemperatureMax));
        QVERIFY(!parsed->get(Series::CloudVeryLow));
        QVERIFY(parsed->get(Series::CloudLow));
        QVERIFY(parsed->hasData());
        QCOMPARE(parsed->point->model, QStringLiteral("gfs"));
        QCOMPARE(parsed->point->grid, QStringLiteral("GFS"));
        QCOMPARE(parsed->point->row, 152);
        QCOMPARE(parsed->point->col, 85);
    }

    void recordedRunList()
    {
        const QByteArray body = fixture("available_2026-10-31.json");
        // Without a model argument, parseRuns picks the list that the following checks treat as
        // um4_60, 18 runs with the recorded run last.
        const auto um4 = parseRuns(body);
        QVERIFY2(um4, qPrintable(um4.error()));
        QCOMPARE(um4->size(), 18);
        QCOMPARE(um4->first(), qint64(1793080800));
        QCOMPARE(um4->last(), recordedRun);
        // The same body holds several models' lists; the argument selects one by its key.
        QCOMPARE(parseRuns(body, QStringLiteral("um4_120"))->size(), 9);
        QCOMPARE(parseRuns(body, QStringLiteral("gfs"))->size(), 19);
    }

    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("parses");
        // Every accepted row carries exactly three airtmp_point values, so one index, or -1 for
        // none, describes the whole NaN pattern.
        QTest::addColumn<int>("nanAt"); // the one missing value of airtmp_point, or -1
        QTest::addColumn<QString>("unit");

        const QString c = QStringLiteral("Celsius");
        QTest::newRow("plain") << answer("1.5,2,3") << true << -1 << c;
        // These nan spellings are not valid JSON, yet the parser accepts each one as a whole
        // token, whatever its case or sign and with spaces around it, and reads it as a missing
        // value.
        QTest::newRow("bare nan") << answer("1,nan,3") << true << 1 << c;
        QTest::newRow("NaN first") << answer("NaN,2,3") << true << 0 << c;
        QTest::newRow("-nan last") << answer("1,2,-nan") << true << 2 << c;
        QTest::newRow("-NaN spaced") << answer("1, -NaN ,3") << true << 1 << c;
        QTest::newRow("NAN") << answer("1,2,NAN") << true << 2 << c;
        // A JSON null inside the value array is read as missing, the same as NaN.
        QTest::newRow("null") << answer("1,null,3") << true << 1 << c;
        QTest::newRow("fill value") << answer("1,-327276480.0,3") << true << 1 << c;
        // Beyond what weather can be: left out, not drawn.
        QTest::newRow("1e308") << answer("1,1e308,3") << true << 1 << c;
        // A value at NetCDF's fill value, like one above or below what the air can be, is kept as
        // a slot but turned into NaN.
        QTest::newRow("NetCDF's fill value") << answer("1,2,9.96921e36") << true << 2 << c;
        // -150 lies below the range of -100 to 70 °C that answerWarnings names for this series, so
        // it too becomes NaN.
        QTest::newRow("-150 °C") << answer("-150,2,3") << true << 0 << c;
        // The unit string contains nan tokens, but text inside a JSON string is left as it is,
        // while the bare nan in the values still becomes NaN.
        QTest::newRow("nan in a string stays") << answer("1,nan,3", "\"1793451600\"", "3600",
            "\"nan, -NaN\"") << true << 1 << QStringLiteral("nan, -NaN");
        // The escaped quote does not end the string, so " nan" stays part of the unit, while the
        // bare nan at index 0 is still read as missing.
        QTest::newRow("escaped quote before nan in a string") << answer("nan,2,3", "\"1793451600\"",
            "3600", "\"a\\\" nan\"") << true << 0 << QStringLiteral("a\" nan");
        // Terrain heights come with interval 0 in some answers; unknown keys
        // are not looked at.
        QTest::newRow("unknown keys") << QByteArray(answer("1,2,3"))
                                             .replace("\"airtmp_point\"",
                                                 "\"orography\":{\"data\":[1],\"interval\":0},"
                                                 "\"airtmp_point\"")
                                             .replace("\"fstart\"", "\"extra\":nan,\"fstart\"")
                                      << true << -1 << c;
        // A token must be exactly nan in some spelling: nanx is not a number, and the whole body
        // is refused rather than that one value.
        QTest::newRow("a word that starts with nan") << answer("1,nanx,3") << false << -1 << c;
        // Infinity is not accepted as a spelling of a missing value; the body is refused.
        QTest::newRow("infinity") << answer("1,inf,3") << false << -1 << c;
        QTest::newRow("empty body") << QByteArray() << false << -1 << c;
        QTest::newRow("html") << QByteArray("<html><head><title>502 Bad Gateway</title></head>"
                                            "<body><h1>502 Bad Gateway</h1></body></html>")
                              << false << -1 << c;
        // Cutting ten characters removes the closing braces, so the body is no longer complete
        // JSON.
        QTest::newRow("truncated") << answer("1,2,3").chopped(10) << false << -1 << c;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false << -1 << c;
        QTest::newRow("no data") << QByteArray("{\"fstart\":\"2026-10-31T12:00:00Z\"}") << false
                                 << -1 << c;
        QTest::newRow("data not an object") << QByteArray("{\"data\":[1,2]}") << false << -1 << c;
        // An answer must hold at least one known series; unknown keys alone count as no data.
        QTest::newRow("no known series")
            << QByteArray("{\"data\":{\"temperature\":{\"data\":[1]}}}") << false << -1 << c;
        QTest::newRow("series a number")
            << QByteArray("{\"data\":{\"airtmp_point\":5}}") << false << -1 << c;
        // Replacing [1] with the string "1,2" leaves the key present but with a string where an
        // array must be.
        QTest::newRow("series data not an array")
            << QByteArray(answer("1")).replace("[1]", "\"1,2\"") << false << -1 << c;
        // Values must be numbers, null or a nan token; a quoted number or a bool refuses the whole
        // body.
        QTest::newRow("value a string") << answer("1,\"2\",3") << false << -1 << c;
        QTest::newRow("value a bool") << answer("1,true,3") << false << -1 << c;
        // first_timestamp must be a string of digits; a bare JSON number is refused even though it
        // holds the same value.
        QTest::newRow("first_timestamp a number") << answer("1", "1793451600") << false << -1 << c;
        QTest::newRow("first_timestamp not digits")
            << answer("1", "\"2026-10-31T13:00:00Z\"") << false << -1 << c;
        QTest::newRow("first_timestamp empty") << answer("1", "\"\"") << false << -1 << c;
        // Timestamps outside a plausible span are refused: zero, the rows named for 1999 and 2100,
        // and a huge one.
        QTest::newRow("first_timestamp 0") << answer("1", "\"0\"") << false << -1 << c;
        QTest::newRow("first_timestamp in 1999")
            << answer("1", "\"946684799\"") << false << -1 << c;
        QTest::newRow("first_timestamp in 2100")
            << answer("1", "\"4102444800\"") << false << -1 << c;
        QTest::newRow("first_timestamp 999999999999999")
            << answer("1", "\"999999999999999\"") << false << -1 << c;
        // An fstart at the epoch is refused the same way as a first_timestamp out of range.
        QTest::newRow("run in 1970")
            << QByteArray(answer("1")).replace("2026-10-31T12:00:00Z", "1970-01-01T00:00:00Z")
            << false << -1 << c;
        QTest::newRow("first_timestamp missing")
            << QByteArray(answer("1")).replace("\"first_timestamp\"", "\"first\"") << false << -1
            << c;
        // The interval must be a positive whole JSON number; zero, negative, fractional or quoted
        // intervals refuse the body.
        QTest::newRow("interval zero") << answer("1", "\"1793451600\"", "0") << false << -1 << c;
        QTest::newRow("interval negative")
            << answer("1", "\"1793451600\"", "-3600") << false << -1 << c;
        QTest::newRow("interval a fraction")
            << answer("1", "\"1793451600\"", "1.5") << false << -1 << c;
        QTest::newRow("interval a string")
            << answer("1", "\"1793451600\"", "\"3600\"") << false << -1 << c;
    }

    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, parses);
        QFETCH(int, nanAt);
        QFETCH(QString, unit);

        const auto parsed = parsePointForecast(body);
        QCOMPARE(bool(parsed), parses);
        if (!parses) {
            // A refusal must always say why; an empty error would leave the log without a reason.
            QVERIFY(!parsed.error().isEmpty());
            return;
        }
        const TimeSeries *s = parsed->get(Series::AirTemperature);
        QVERIFY(s);
        QCOMPARE(s->values.size(), 3);
        // Only the index named by nanAt may be NaN; with -1 every value must be a number.
        for (int i = 0; i < s->values.size(); ++i)
            QCOMPARE(std::isnan(s->values[i]), i == nanAt);
        QCOMPARE(s->unit, unit);
        // None of the replacements may disturb the rest of the answer: start time, fstart and
        // point are checked on every accepted row.
        QCOMPARE(s->firstTimestamp, qint64(1793451600));
        QCOMPARE(parsed->fstart, QDateTime(QDate(2026, 10, 31), QTime(12, 0), QTimeZone::utc()));
        QCOMPARE(parsed->point->row, 212);
    }

    // What a usable answer is still warned about: each series' impossible
    // values, a start far from now, another run than the one asked for.
    void answerWarnings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("run");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QStringList>("warnings");
        // The run and now are plain epoch seconds here; start is recordedRun plus one hour.
        const qint64 start = 1793451600; // the first hour, 2026-10-31 13Z
        const qint64 day = 24 * 3600;
        QTest::newRow("in reason") << answer("1,2,3") << recordedRun << start << QStringList();
        // Ten days between now and the start is still accepted; eleven days gives the warning.
        QTest::newRow("ten days ahead")
            << answer("1,2,3") << recordedRun << start - 10 * day << QStringList();
        QTest::newRow("eleven days ahead")
            << answer("1,2,3") << recordedRun << start - 11 * day
            << QStringList { "The answer for run 1793448000 starts at 2026-10-31 13:00 UTC, "
                             "more than 10 days from now" };
        // The distance counts both ways: a start 30 days in the past gives the same warning as one
        // far ahead.
        QTest::newRow("a month old")
            << answer("1,2,3") << recordedRun << start + 30 * day
            << QStringList { "The answer for run 1793448000 starts at 2026-10-31 13:00 UTC, "
                             "more than 10 days from now" };
        // The run asked for is six hours earlier than the answer's fstart, 1793448000 − 21600 =
        // 1793426400, and the warning names both.
        QTest::newRow("another run")
            << answer("1,2,3") << recordedRun - 6 * 3600 << start
            << QStringList { "The answer for run 1793426400 is for the run of 2026-10-31 12:00 "
                             "UTC" };
        // The slpres_point series inserted here has no unit, yet its warning names Pa, so each
        // series' range and unit come from the parser, not from the answer. The warnings list
        // airtmp first, though slpres comes first in the body.
        QTest::newRow("values left out")
            << QByteArray(answer("1,1e308,3"))
                   .replace("{\"data\":{",
                       "{\"data\":{\"slpres_point\":{\"data\":[9.96921e36,9.96921e36,101300],"
                       "\"first_timestamp\":\"1793451600\",\"interval\":3600},")
            << recordedRun << start
            << QStringList {
                   "airtmp_point: 1 of 3 values outside the possible range -100..70 °C are left "
                   "out",
                   "slpres_point: 2 of 3 values outside the possible range 85000..109000 Pa are "
                   "left out",
               };
    }

    void answerWarnings()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, run);
        QFETCH(qint64, now);
        QFETCH(QStringList, warnings);
        const auto parsed = parsePointForecast(body);
        QVERIFY(parsed);
        // Warnings are separate from parsing: the answer parsed without complaint, and its
        // warnings depend on the run asked for and on now.
        QCOMPARE(skyfold::point::answerWarnings(*parsed, run, now), warnings);
    }

    void allMissingHasNoData()
    {
        // An answer of a run the server has not filled: every series null, or
        // every value missing. It parses, but holds nothing to draw.
        QByteArray nulls = "{\"data\":{";
        // Each key gets a leading comma except the first, giving a valid object with every known
        // series set to null.
        for (int i = 0; i < seriesCount; ++i)
            nulls += (i ? ",\"" : "\"") + seriesKey(Series(i)).toLatin1() + "\":null";
        nulls += "},\"fstart\":\"2026-10-31T12:00:00Z\"}";
        // The second body has three values that are each a missing form: a nan token, null and the
        // fill value.
        for (const QByteArray &body : { nulls, answer("nan,null,-327276480.0") }) {
            const auto parsed = parsePointForecast(body);
            QVERIFY2(parsed, body.constData());
            // Parsing succeeds but hasData() is false, so a caller must check hasData() and not
            // only the parse result.
            QVERIFY(!parsed->hasData());
        }
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QList<qint64>>("runs");

        const QString um4 = QStringLiteral("um4_60");
        // The list comes back sorted and with the duplicate removed; the other model's list is
        // ignored.
        QTest::newRow("unsorted with a duplicate")
            << QByteArray("{\"um4_60\":[1793448000,1793426400,1793448000],\"gfs\":[1]}") << um4
            << true << QList<qint64> { 1793426400, 1793448000 };
        QTest::newRow("other model") << QByteArray("{\"um4_60\":[5],\"gfs\":[1,2]}")
                                     << QStringLiteral("gfs") << true << QList<qint64> { 1, 2 };
        // An empty list under the model's key parses to an empty list, unlike a missing key, which
        // is a failure.
        QTest::newRow("empty list")
            << QByteArray("{\"um4_120\":[1],\"um4_60\":[]}") << um4 << true << QList<qint64> {};
        QTest::newRow("model missing")
            << QByteArray("{\"gfs\":[1]}") << um4 << false << QList<qint64> {};
        QTest::newRow("not an array")
            << QByteArray("{\"um4_60\":1793448000}") << um4 << false << QList<qint64> {};
        // Run times must be non-negative whole JSON numbers; strings, fractions, negatives, null
        // and nan tokens all refuse the list.
        QTest::newRow("a string run")
            << QByteArray("{\"um4_60\":[\"1793448000\"]}") << um4 << false << QList<qint64> {};
        QTest::newRow("a fraction")
            << QByteArray("{\"um4_60\":[1793448000.5]}") << um4 << false << QList<qint64> {};
        QTest::newRow("negative") << QByteArray("{\"um4_60\":[-6]}") << um4 << false
                                  << QList<qint64> {};
        QTest::newRow("null run") << QByteArray("{\"um4_60\":[null]}") << um4 << false
                                  << QList<qint64> {};
        QTest::newRow("array") << QByteArray("[1793448000]") << um4 << false << QList<qint64> {};
        QTest::newRow("empty body") << QByteArray() << um4 << false << QList<qint64> {};
        QTest::newRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>") << um4
                              << false << QList<qint64> {};
        QTest::newRow("truncated")
            << QByteArray("{\"um4_60\":[1793426400,17934") << um4 << false << QList<qint64> {};
        // The nan spellings accepted in forecast values are not accepted in the run list.
        QTest::newRow("bare nan") << QByteArray("{\"um4_60\":[nan]}") << um4 << false
                                  << QList<qint64> {};
    }

    void runs()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, model);
        QFETCH(bool, parses);
        QFETCH(QList<qint64>, runs);
        const auto parsed = parseRuns(body, model);
        QCOMPARE(bool(parsed), parses);
        // On success the list must match exactly; on failure only a non-empty error is required.
        if (parses)
            QCOMPARE(*parsed, runs);
        else
            QVERIFY(!parsed.error().isEmpty());
    }

    // The codes of the precipitation type; anything else, the service's fill
    // value included, is no kind.
    void precipitationKinds()
    {
        using K = PrecipitationKind;
        // 2.0000001 still counts as snow, so codes are matched with a little tolerance; 4, -1, the
        // fill value, a huge value and NaN all give no kind.
        const std::pair<double, K> cases[] = { { 0, K::None }, { 1, K::Rain }, { 2, K::Snow },
            { 3, K::Sleet }, { 2.0000001, K::Snow }, { 4, K::None }, { -1, K::None },
            { -327276480.0, K::None }, { 1e300, K::None },
            { std::numeric_limits<double>::quiet_NaN(), K::None } };
        for (const auto &[code, kind] : cases)
            QVERIFY2(precipitationKind(code) == kind, qPrintable(QString::number(code)));
    }
};

// The tests run under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestPointForecast)
#include "tst_pointforecast.moc"
