// MET Norway's answers: the recorded one read into our series and drawn,
// and bodies broken in the ways an answer can break.
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <cmath>

#include "data/metnoanswer.h"
#include "meteogram/meteogramdrawing.h"

using namespace skyfold;
using hourly::Series;

namespace {

// Reads the recorded complete answer, found beside the test sources through QFINDTESTDATA. A
// missing file stops the whole run with qFatal, because every check built on it would otherwise
// compare against an empty body. The malformed rows reuse it to make a body cut part-way through.
QByteArray recorded()
{
    QFile file(QFINDTESTDATA(QStringLiteral("../fixtures/metno_complete_2022-05-18_59N10E.json")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// Seconds since the epoch for a whole hour of the given day, in the recorded answer's month, in
// UTC. For example, at(18, 21) is the recorded answer's first step, which recordedAnswer checks as
// the series' firstTimestamp.
qint64 at(int day, int hour)
{
    return QDateTime(QDate(2022, 5, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// The value of the series for the time, NaN where it has none.
double valueAt(const hourly::TimeSeries *s, qint64 time)
{
    // A null series gives NaN, so absent members can be probed without a separate check. A time
    // that is not a whole number of intervals from the first step is off the grid and also gives
    // NaN; with an interval of 3600, a time 1800 s after the first step leaves a remainder of
    // 1800.
    if (!s || (time - s->firstTimestamp) % s->interval != 0)
        return NAN;
    // The remainder was zero, so this division is exact. A time before the first step gives a
    // negative index, which the range check below turns into NaN.
    const qint64 i = (time - s->firstTimestamp) / s->interval;
    // Times before the first step and after the last one both fall outside 0..size-1 and read as
    // NaN, like any gap the parser left.
    return i >= 0 && i < s->values.size() ? s->values[i] : NAN;
}

// One step around the given members, in the recorded shape.
QByteArray answer(const QByteArray &steps)
{
    // Wraps the given steps in the smallest envelope the parser accepts: a Feature whose
    // properties hold meta.updated_at and the timeseries array. Passing an empty steps text gives
    // an empty array, which the malformed rows use for "no time steps".
    return "{\"type\":\"Feature\",\"properties\":{\"meta\":{\"updated_at\":"
           "\"2022-05-18T20:36:05Z\"},\"timeseries\":["
        + steps + "]}}";
}

} // namespace

// Drives metno::parseForecast with the recorded body and with hand-built bodies. The checks cover
// values on the hourly grid, gaps, per-series drop counts, and the reason text returned for each
// broken body.
class TestMetnoForecast : public QObject
{
    Q_OBJECT

private slots:
    // Values at chosen hours: instants at their time, an hour's
    // precipitation at the hour's end, percent covers as fractions; the
    // hourly part only, up to its 52nd step.
    void recordedAnswer()
    {
        // The result converts to true on success; otherwise error() holds the reason, which
        // QVERIFY2 prints when the check fails.
        const auto parsed = metno::parseForecast(recorded());
        QVERIFY2(parsed, qPrintable(parsed.error()));
        // v reads one series at one hour through valueAt, so a missing series or an off-grid hour
        // gives NaN rather than a crash.
        const hourly::Forecast &f = *parsed;
        const auto v
            = [&f](Series s, int day, int hour) { return valueAt(f.get(s), at(day, hour)); };
        // The recorded hourly part starts at 21:00 on the 18th and has 52 steps, so its last step
        // is at 00:00 on the 21st, which the next checks read.
        QCOMPARE(f.get(Series::AirTemperature)->firstTimestamp, at(18, 21));
        QCOMPARE(f.get(Series::AirTemperature)->values.size(), 52);
        QCOMPARE(v(Series::AirTemperature, 18, 21), 12.5);
        QCOMPARE(v(Series::AirTemperature, 21, 0), 11.7);
        QCOMPARE(v(Series::DewPoint, 20, 3), 9.2);
        // The band edges are separate optional members of the forecast rather than Series entries,
        // so they are read through their own fields.
        QCOMPARE(valueAt(&*f.temperatureBandLow, at(18, 22)), 10.4);
        QCOMPARE(valueAt(&*f.temperatureBandHigh, at(18, 22)), 12.9);
        QCOMPARE(v(Series::SeaLevelPressure, 19, 7), 101720.0);
        QCOMPARE(v(Series::WindDirection, 20, 3), 301.7); // where it comes from, as given
        QCOMPARE(v(Series::WindSpeed, 19, 7), 3.5);
        QCOMPARE(v(Series::WindGust, 19, 7), 7.0);
        // Cover comes as a percent and is stored as a fraction: 99.9 becomes 0.999, and 0.6
        // becomes 0.006.
        QCOMPARE(v(Series::CloudTotal, 19, 7), 0.999);
        QCOMPARE(v(Series::CloudMid, 19, 7), 0.279);
        QCOMPARE(v(Series::CloudLow, 20, 3), 0.006);
        QCOMPARE(v(Series::Fog, 20, 3), 0.068);
        // 21:00-22:00 and 22:00-23:00 on the 19th: rain, then heavy rain.
        QCOMPARE(v(Series::Precipitation, 19, 22), 0.5);
        QCOMPARE(v(Series::PrecipitationMax, 19, 22), 1.9);
        QCOMPARE(valueAt(&*f.precipitationMin, at(19, 23)), 0.0);
        QCOMPARE(v(Series::Precipitation, 19, 23), 1.0);
        // Probability stays a percent (57.9); unlike cover, it is not scaled to a fraction.
        QCOMPARE(v(Series::PrecipitationProbability, 19, 22), 57.9);
        // Type codes follow precipitationKind: 1 is rain. The hour ending 22:00 on the 18th had
        // none, so it reads 0.
        QCOMPARE(v(Series::PrecipitationType, 19, 22), 1.0);
        QCOMPARE(v(Series::PrecipitationType, 18, 22), 0.0);
        QCOMPARE(v(Series::Storm, 19, 22), 0.0);
        // The last hourly step has no next hour: a gap, not a zero.
        QCOMPARE(f.get(Series::Precipitation)->values.size(), 52);
        // With amounts stamped at each hour's end, the 52 slots run to 01:00 on the 21st. That
        // last slot belongs to the final step, which has no next hour, so it must read NaN rather
        // than 0.
        QVERIFY(std::isnan(v(Series::Precipitation, 21, 1)));
        // What the service does not give is absent, not invented.
        for (Series s : { Series::Visibility, Series::CloudBase01, Series::CloudTop,
                 Series::CloudVeryLow, Series::GroundTemperatureMin, Series::FeelsLike })
            QVERIFY(!f.get(s));
        QVERIFY(f.attribution);
        // The credit text is fixed by the parser; updatedAt comes from meta.updated_at, read as
        // UTC.
        QCOMPARE(f.attribution->credit, QStringLiteral("Данные: MET Norway"));
        QCOMPARE(f.attribution->updatedAt,
            QDateTime(QDate(2022, 5, 18), QTime(20, 36, 5), QTimeZone::utc()));

        // Drawn through the same code: the cloud-base panel says it has
        // nothing, the others have no such note; the header credits MET
        // Norway and its update in local time (Oslo, CEST).
        const meteogram::Place oslo { QStringLiteral("Осло (Норвегия)"), { 0, 0 }, { 59.0, 10.0 },
            QTimeZone("Europe/Oslo") };
        // The parsed forecast goes straight into the drawing code, so absent series and the
        // attribution are exercised end to end.
        const meteogram::DrawnMeteogram d = meteogram::drawMeteogram(f, oslo);
        for (const meteogram::DrawnPanel &p : d.panels) {
            // Only the cloud-base and visibility panel has a note, because all of its series are
            // absent from this source; every other panel must have an empty note.
            QCOMPARE(p.note.isEmpty(), p.panel != meteogram::Panel::CloudBaseVisibility);
        }
        QVERIFY2(d.headerDetails.startsWith(QStringLiteral("Данные: MET Norway, CC BY 4.0")),
            qPrintable(d.headerDetails));
        // The first panel's temperature range mark must have ranges, drawn from the band's low and
        // high edges.
        const auto *band = d.panels[0].trace(meteogram::Mark::TemperatureRange);
        QVERIFY(band && !band->ranges.isEmpty());
    }

    // A longer hourly part is cut at 60 hours from its first step, and the
    // 6-hourly tail is never drawn as hours.
    void sixtyHours()
    {
        // Builds 66 hourly steps (offsets 0..65) plus a six-hourly tail at 72 and 78. Each step's
        // air temperature equals its hour offset, so the last kept value shows where the cut fell.
        QByteArray steps;
        // All steps are offsets from this UTC midnight, turned to ISO text with a Z suffix by
        // toString(Qt::ISODate).
        const QDateTime first(QDate(2026, 12, 17), QTime(0, 0), QTimeZone::utc());
        QList<int> hours;
        for (int h = 0; h <= 65; ++h)
            hours << h;
        hours << 72 << 78;
        for (int h : hours) {
            if (!steps.isEmpty())
                steps += ',';
            steps += "{\"time\":\"" + first.addSecs(h * 3600).toString(Qt::ISODate).toLatin1()
                + "\",\"data\":{\"instant\":{\"details\":{\"air_temperature\":"
                + QByteArray::number(h) + "}}}}";
        }
        const auto parsed = metno::parseForecast(answer(steps));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const hourly::TimeSeries *air = parsed->get(Series::AirTemperature);
        // Offsets 0 through 60 inclusive give 61 values, and the last value being 60 shows the cut
        // is at 60 hours. The later hourly steps and the 72 and 78 tail are all dropped.
        QCOMPARE(air->values.size(), 61);
        QCOMPARE(air->values.last(), 60.0);
        // Members no step has are absent.
        QVERIFY(!parsed->get(Series::Precipitation));
        QVERIFY(!parsed->temperatureBandLow);
    }

    void precipitationKind_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("kind");
        // Codes are 0 for none, 1 for rain, 2 for snow and 3 for sleet. Suffixes such as _day,
        // _night or _polartwilight and an added "andthunder" do not change the kind, and fog
        // counts as none.
        QTest::newRow("clear") << "clearsky_night" << 0;
        QTest::newRow("fog") << "fog" << 0;
        QTest::newRow("rain") << "lightrainshowers_day" << 1;
        QTest::newRow("thunder") << "heavyrainandthunder" << 1;
        QTest::newRow("snow") << "snowshowers_polartwilight" << 2;
        QTest::newRow("sleet") << "lightsleet" << 3;
        QTest::newRow("sleet and thunder") << "sleetshowersandthunder_day" << 3;
    }

    void precipitationKind()
    {
        QFETCH(QString, symbol);
        QFETCH(int, kind);
        QCOMPARE(metno::precipitationKind(symbol), kind);
    }

    // A missing member or a null is a gap; the step itself stays.
    void gaps()
    {
        // Four steps: a full one, one with a null temperature, one with no data at all, and one
        // whose next hour carries snow and an amount.
        const auto parsed = metno::parseForecast(answer(
            R"({"time":"2026-12-17T00:00:00Z","data":{"instant":{"details":{"air_temperature":1.5,"wind_speed":2}}}},)"
            R"({"time":"2026-12-17T01:00:00Z","data":{"instant":{"details":{"air_temperature":null}}}},)"
            R"({"time":"2026-12-17T02:00:00Z"},)"
            R"({"time":"2026-12-17T03:00:00Z","data":{"instant":{"details":{"air_temperature":-2}},)"
            R"("next_1_hours":{"summary":{"symbol_code":"snow"},"details":{"precipitation_amount":0.4}}}})"));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const QList<double> air = parsed->get(Series::AirTemperature)->values;
        QCOMPARE(air.size(), 4);
        QCOMPARE(air[0], 1.5);
        // The step without a data object still takes its slot on the grid; dropping it would shift
        // every later value by an hour.
        QVERIFY(std::isnan(air[1]) && std::isnan(air[2]));
        QCOMPARE(air[3], -2.0);
        // wind_speed appears only in step 0, so the series exists, but step 3 lacks the member and
        // reads NaN.
        QVERIFY(std::isnan(parsed->get(Series::WindSpeed)->values[3]));
        QCOMPARE(parsed->get(Series::Precipitation)->values.last(), 0.4);
        // The symbol "snow" maps to kind 2, and the amount of 0.4 lands on the last slot.
        QCOMPARE(parsed->get(Series::PrecipitationType)->values.last(), 2.0);
        // Steps with no next hour get NaN for the type, not 0, which would mean "no
        // precipitation".
        QVERIFY(std::isnan(parsed->get(Series::PrecipitationType)->values[0]));
    }

    // Values no weather can have are gaps, counted for the warning, as the
    // point API's are; so are the shading band's, uncounted.
    void impossibleValues()
    {
        // Step 0 has an out-of-range temperature, percentile and cover, with a normal wind. Step 1
        // has normal values except a negative wind and a huge amount, so each series has exactly
        // one bad value.
        const auto parsed = metno::parseForecast(answer(
            R"({"time":"2026-12-17T00:00:00Z","data":{"instant":{"details":{"air_temperature":1e308,)"
            R"("air_temperature_percentile_10":-9.96921e36,"cloud_area_fraction":250,"wind_speed":3}}}},)"
            R"({"time":"2026-12-17T01:00:00Z","data":{"instant":{"details":{"air_temperature":-2,)"
            R"("air_temperature_percentile_10":-3,"cloud_area_fraction":100,"wind_speed":-1}},)"
            R"("next_1_hours":{"details":{"precipitation_amount":1e9}}}})"));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const QList<double> air = parsed->get(Series::AirTemperature)->values;
        QVERIFY(std::isnan(air[0]));
        QCOMPARE(air[1], -2.0);
        QVERIFY(std::isnan(parsed->temperatureBandLow->values[0]));
        QCOMPARE(parsed->temperatureBandLow->values[1], -3.0);
        QVERIFY(std::isnan(parsed->get(Series::CloudTotal)->values[0]));
        // 100 percent is the top of the range and becomes 1.0; 250 in step 0 is a gap.
        QCOMPARE(parsed->get(Series::CloudTotal)->values[1], 1.0);
        QCOMPARE(parsed->get(Series::WindSpeed)->values[0], 3.0);
        QVERIFY(std::isnan(parsed->get(Series::WindSpeed)->values[1]));
        QVERIFY(std::isnan(parsed->get(Series::Precipitation)->values[1]));
        // dropped is indexed by the Series value cast to size_t and counts the gaps made per
        // series.
        const auto dropped = [&](Series s) { return parsed->dropped[size_t(s)]; };
        QCOMPARE(dropped(Series::AirTemperature), 1);
        QCOMPARE(dropped(Series::CloudTotal), 1);
        QCOMPARE(dropped(Series::WindSpeed), 1);
        QCOMPARE(dropped(Series::Precipitation), 1);
        // Dew point never appears, so its count stays 0. The band's bad value made a gap but has
        // no Series entry, so it is not counted.
        QCOMPARE(dropped(Series::DewPoint), 0);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // A valid first step, reused below so that only the second step's time is wrong.
        const QByteArray ok = R"({"time":"2026-12-17T00:00:00Z","data":{}})";
        QTest::newRow("empty") << QByteArray() << "not JSON";
        // The first 30000 bytes of the recorded body end mid-document, so the JSON reader rejects
        // it.
        QTest::newRow("cut") << recorded().left(30000) << "not JSON";
        QTest::newRow("array") << QByteArray("[]") << "not a JSON object";
        QTest::newRow("no properties")
            << QByteArray(R"({"type":"Feature"})") << "no properties object";
        QTest::newRow("no timeseries")
            << QByteArray(R"({"properties":{"meta":{}}})") << "no timeseries array";
        // An empty array: the envelope is valid but holds no steps.
        QTest::newRow("no steps") << answer("") << "no time steps";
        QTest::newRow("step not an object") << answer("1") << "step 0 is not an object";
        QTest::newRow("no time") << answer(R"({"data":{}})") << "step 0 has no valid time";
        QTest::newRow("bad time") << answer(R"({"time":"yesterday","data":{}})")
                                  << "step 0 has no valid time";
        // The second step is an hour before the first; the check requires each time to be strictly
        // later.
        QTest::newRow("backwards") << answer(ok + R"(,{"time":"2026-12-16T23:00:00Z","data":{}})")
                                   << "step 1 is not later than the one before";
        QTest::newRow("text for a number") << answer(
            R"({"time":"2026-12-17T00:00:00Z","data":{"instant":{"details":{"air_temperature":"3"}}}})")
                                           << "step 0: air_temperature is not a number";
        QTest::newRow("data not an object")
            << answer(R"({"time":"2026-12-17T00:00:00Z","data":[]})")
            << "step 0: data is not an object";
        QTest::newRow("symbol not a text") << answer(
            R"({"time":"2026-12-17T00:00:00Z","data":{"next_1_hours":{"summary":{"symbol_code":7}}}})")
                                           << "step 0: symbol_code is not a text";
        // The first step's year must be from 2000 up to, but not including, 2100, as the two rows
        // show.
        QTest::newRow("before 2000") << answer(R"({"time":"1970-01-01T00:00:00Z","data":{}})")
                                     << "the first time step is not between 2000 and 2100";
        QTest::newRow("from 2100") << answer(R"({"time":"2100-01-01T00:00:00Z","data":{}})")
                                   << "the first time step is not between 2000 and 2100";
    }

    void malformed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const auto parsed = metno::parseForecast(body);
        QVERIFY(!parsed);
        // startsWith is used because the parser may append details after the fixed reason, as with
        // "not JSON: " followed by the reader's message.
        QVERIFY2(parsed.error().startsWith(reason), qPrintable(parsed.error()));
    }
};

// QTEST_MAIN builds the application object and runs every private slot, including each _data
// table's rows.
QTEST_MAIN(TestMetnoForecast)
#include "tst_metnoforecast.moc"
