// Our meteogram in words: the card of an hour and the summary of the whole,
// against recorded answers and made-up ones, and the hour under a point of
// the drawing.
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

#include "data/metnoanswer.h"
#include "data/pointanswer.h"
#include "meteogram/hourvalues.h"
#include "meteogram/meteogramdrawing.h"

using namespace skyfold;
using hourly::Series;

namespace {

// NaN marks a missing hour in a series; the rows use it for gaps.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();
// Local times in cards and summaries are derived from this zone.
const QTimeZone warsaw("Europe/Warsaw");
// Thursday 2026-12-17, 00:00 UTC: 01:00 in Warsaw.
constexpr qint64 thursday = 1797465600;

QByteArray recordedBody(const char *name)
{
    // QFINDTESTDATA resolves the fixture relative to the test source; qFatal stops the whole run,
    // not only the current test function.
    QFile file(QFINDTESTDATA(QStringLiteral("../fixtures/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The point API's recorded answer for Warsaw: 60 hours from 2026-10-31
// 13:00 UTC, every series.
hourly::Forecast warsawAnswer()
{
    const auto parsed = point::parsePointForecast(recordedBody("um4_60_warszawa_2026-10-31.json"));
    if (!parsed)
        qFatal("the recorded point answer does not parse");
    return *parsed;
}

// Replaces the series at the enum's index; the values are hourly, the first stamped at `first`, by
// default Thursday 01:00 Warsaw.
void setSeries(hourly::Forecast &f, Series s, QList<double> values, qint64 first = thursday)
{
    hourly::TimeSeries series;
    series.values = std::move(values);
    series.firstTimestamp = first;
    f.series[size_t(s)] = series;
}

QList<double> filled(double value, int hours = 48)
{
    // 48 equal hourly values, two days from the first stamp.
    return QList<double>(hours, value);
}

QDateTime local(int day, int hour, int minute = 0)
{
    // Warsaw wall time on a December 2026 day, when the zone is on winter time, UTC+1.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), warsaw);
}

} // namespace

class TestHourValues : public QObject
{
    Q_OBJECT

private slots:
    // Formatting rules pinned here: decimal comma, a real minus sign, no minus zero, no thousands
    // grouping and rounding half away from zero; whole temperatures get "+" above zero; wind
    // directions fall into eight named sectors after reduction modulo 360.
    void numbers_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma and real minus") << hours::number(-3.24, 1) << QStringLiteral("−3,2");
        // 1.25 is exact in binary, so this row checks half away from zero, which gives 1,3 rather
        // than 1,2.
        QTest::newRow("rounded half away") << hours::number(1.25, 1) << QStringLiteral("1,3");
        QTest::newRow("no minus zero") << hours::number(-0.4) << QStringLiteral("0");
        QTest::newRow("no grouping") << hours::number(1012.4) << QStringLiteral("1012");
        QTest::newRow("trimmed decimals")
            << hours::number(0.5, 2, hours::Decimals::Trimmed) << QStringLiteral("0,5");
        QTest::newRow("trimmed to a whole number")
            << hours::number(-2.001, 2, hours::Decimals::Trimmed) << QStringLiteral("−2");
        QTest::newRow("trimmed, no minus zero")
            << hours::number(-0.001, 2, hours::Decimals::Trimmed) << QStringLiteral("0");
        QTest::newRow("warm") << hours::temperature(4.6) << QStringLiteral("+5");
        QTest::newRow("frost") << hours::temperature(-2.6) << QStringLiteral("−3");
        QTest::newRow("rounds to zero") << hours::temperature(-0.4) << QStringLiteral("0");
        QTest::newRow("north, either side") << hours::windFrom(359) << QStringLiteral("северный");
        // Eight sectors of 45° are centred on the compass points, so 359 lies within 22.5° of
        // north and 22.6 is just past the border into north-east.
        QTest::newRow("north-east from its border")
            << hours::windFrom(22.6) << QStringLiteral("северо-восточный");
        QTest::newRow("west") << hours::windFrom(270) << QStringLiteral("западный");
        QTest::newRow("south-west") << hours::windFrom(225) << QStringLiteral("юго-западный");
        QTest::newRow("below zero") << hours::windFrom(-90) << QStringLiteral("западный");
        // -90 reduces to 270 and 725 to 5, both inside their sectors.
        QTest::newRow("past a turn") << hours::windFrom(725) << QStringLiteral("северный");
        // NaN gives an empty string, which lets a card leave the part out.
        QTest::newRow("no direction") << hours::windFrom(missing) << QString();
    }
    void numbers()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        // The values were already formatted in the data function; only the comparison is left
        // here.
        QCOMPARE(written, expected);
    }

    // An hour of the recorded answer, every value the point API gives:
    // 18:00 UTC is 19:00 in Warsaw in winter time, and the rain is that of
    // the hour before, as its bar is drawn.
    void cardOfARecordedHour()
    {
        // The card's lines come in a fixed order (day, temperature, dew point, precipitation,
        // pressure, wind, cloud, visibility), with a no-break space between each number and its
        // unit.
        QCOMPARE(hours::hourCard(warsawAnswer(), 1793469600, warsaw),
            QStringLiteral("Суббота, 31 октября, 19:00\n"
                           "Температура: +8\u00A0°C, ощущается как +6\u00A0°C\n"
                           "Точка росы: +6\u00A0°C\n"
                           "Осадки 18–19\u00A0ч: 0,2\u00A0мм/ч, дождь, вероятность 23\u00A0%\n"
                           "Давление: 1026\u00A0гПа\n"
                           "Ветер: северо-восточный 3\u00A0м/с, порывы до 8\u00A0м/с\n"
                           "Облачность: 100\u00A0%\n"
                           "Видимость: 7,7\u00A0км"));
    }

    // MET Norway gives no felt temperature and no visibility: those are left
    // out, not shown as missing. Its first hour has no precipitation before
    // it.
    void cardLeavesOutWhatTheSourceLacks()
    {
        const auto metno
            = metno::parseForecast(recordedBody("metno_complete_2022-05-18_59N10E.json"));
        QVERIFY(metno.has_value());
        const hourly::TimeSeries *air = metno->get(Series::AirTemperature);
        QVERIFY(air);
        const QTimeZone oslo("Europe/Oslo");
        // The card is split into lines so each can be checked by position.
        const QStringList first = hours::hourCard(*metno, air->firstTimestamp, oslo).split('\n');
        QVERIFY(first[1].startsWith(QStringLiteral("Температура: ")));
        QVERIFY(!first[1].contains(QStringLiteral("ощущается")));
        // The fourth line is the precipitation one; the first hour has nothing before it, so it
        // reads as no data rather than being dropped.
        QVERIFY(first[3].endsWith(QStringLiteral("\u00A0ч: нет данных")));
        QVERIFY(first.last().startsWith(QStringLiteral("Облачность: ")));
        QVERIFY(!first.join('\n').contains(QStringLiteral("Видимость")));
        const QStringList next = hours::hourCard(*metno, air->timeAt(1), oslo).split('\n');
        // The next hour's card has the same number of lines: only the precipitation text changes.
        QCOMPARE(next.size(), first.size());
        QVERIFY(next[3].startsWith(QStringLiteral("Осадки ")));
        QVERIFY(!next[3].endsWith(QStringLiteral("нет данных")));
    }

    // The wording of values that need it, and a gap in a series the source
    // gives.
    void cardWording()
    {
        hourly::Forecast f;
        // Only the series set here appear in the cards; unset ones are left out, while a NaN in a
        // set series shows as no data.
        setSeries(f, Series::AirTemperature, { -0.3, missing });
        setSeries(f, Series::Precipitation, { 0, 0.03 });
        setSeries(f, Series::PrecipitationType, { 0, 0 });
        setSeries(f, Series::PrecipitationProbability, { 3, 40 });
        setSeries(f, Series::WindSpeed, { 0.3, 7.6 });
        setSeries(f, Series::WindDirection, { 90, missing });
        setSeries(f, Series::Visibility, { 784, 35400 });
        // Traced: -0.3 rounds to 0 without a sign; precipitation 0 reads "нет" but its probability
        // stays; wind 0.3 reads calm and drops the direction; 784 m is shown to tens as 780 m.
        QCOMPARE(hours::hourCard(f, thursday, warsaw),
            QStringLiteral("Четверг, 17 декабря, 01:00\n"
                           "Температура: 0\u00A0°C\n"
                           "Осадки 0–1\u00A0ч: нет, вероятность 3\u00A0%\n"
                           "Ветер: штиль\n"
                           "Видимость: 780\u00A0м"));
        // Second hour: 0.03 reads as under 0,1; with the direction missing only the speed 7.6,
        // rounded to 8, is given; 35400 m is shown as 35 km.
        QCOMPARE(hours::hourCard(f, thursday + 3600, warsaw),
            QStringLiteral("Четверг, 17 декабря, 02:00\n"
                           "Температура: нет данных\n"
                           "Осадки 1–2\u00A0ч: менее 0,1\u00A0мм/ч, вероятность 40\u00A0%\n"
                           "Ветер: 8\u00A0м/с\n"
                           "Видимость: 35\u00A0км"));
        // The hour before midnight ends at 24.
        hourly::Forecast night;
        // One value stamped 23:00 UTC, which is 00:00 local, so the hour it tells of is 23–24
        // local, not 23–0.
        setSeries(night, Series::Precipitation, { 0.44 }, thursday - 3600);
        QCOMPARE(hours::hourCard(night, thursday - 3600, warsaw),
            QStringLiteral("Четверг, 17 декабря, 00:00\nОсадки 23–24\u00A0ч: 0,4\u00A0мм/ч"));
    }

    void summary_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("wetFrom"); // the first wet hour's index
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<double>>("kinds");
        QTest::addColumn<bool>("storm");
        QTest::addColumn<double>("wind");
        QTest::addColumn<double>("pressureStep"); // hPa an hour
        QTest::addColumn<QString>("expected");
        // Index i is stamped (i + 1):00 local on Thursday, the hour before
        // it being the hour it tells of.
        QTest::newRow("snow in the afternoon")
            << local(17, 10) << 14 << QList<double> { 0.4, 1.2, 0.6 } << QList<double> { 2, 2, 2 }
            << false << 5.0 << 0.5
            << QStringLiteral(
                   "Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. "
                   "Снег в четверг с 14 до 17\u00A0ч, до 1,2\u00A0мм/ч. Давление растёт.");
        // The kind is that of most wet hours (3, 3, 1 gives 3), and a storm in any one of them
        // adds "с грозой".
        QTest::newRow("most hours' kind, a storm")
            << local(17, 10) << 14 << QList<double> { 0.4, 1.2, 0.6 } << QList<double> { 3, 3, 1 }
            << true << 5.0 << 0.5
            << QStringLiteral("Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. "
                              "Мокрый снег с грозой в четверг с 14 до 17\u00A0ч, до 1,2\u00A0мм/ч. "
                              "Давление растёт.");
        // At 22:30 the first wet index, stamped 23:00, tells of 22–23, which contains now, so the
        // spell is "сейчас"; five hours run to 03:00 Friday, and pressure falling 0.5 hPa an hour
        // reads as falling.
        QTest::newRow("raining now, into the next day")
            << local(17, 22, 30) << 22 << QList<double> { 0.5, 0.3, 0.2, 0.2, 0.1 }
            << QList<double> { 1, 1, 1, 1, 1 } << false << 5.0 << -0.5
            << QStringLiteral(
                   "Сейчас −7\u00A0°C, ветер западный 5\u00A0м/с. Днём до −3. "
                   "Дождь сейчас и до 3\u00A0ч пятницы, до 0,5\u00A0мм/ч. Давление падает.");
        // Indices 21–23 tell of 21–24, so a spell ending at midnight stays on Thursday and ends at
        // 24.
        QTest::newRow("ending at midnight")
            << local(17, 10) << 21 << QList<double> { 0.3, 0.3, 0.3 } << QList<double> { 1, 1, 1 }
            << false << 5.0 << 0.0
            << QStringLiteral("Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. "
                              "Дождь в четверг с 21 до 24\u00A0ч, до 0,3\u00A0мм/ч. "
                              "Давление почти не меняется.");
        // Four hours from 22 run past midnight, so both days are named.
        QTest::newRow("across midnight")
            << local(17, 10) << 22 << QList<double> { 0.3, 0.3, 0.3, 0.3 }
            << QList<double> { 1, 1, 1, 1 } << false << 5.0 << 0.0
            << QStringLiteral("Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. "
                              "Дождь с 22\u00A0ч четверга до 2\u00A0ч пятницы, до 0,3\u00A0мм/ч. "
                              "Давление почти не меняется.");
        // The traces 0.05 and 0.09 are below 0,1 and not counted as wet; only 0.3 at index 15,
        // hour 15–16, is, and its kind 0 gives the generic "Осадки".
        QTest::newRow("kind unknown, traces before")
            << local(17, 10) << 12 << QList<double> { 0.05, 0.09, 0, 0.3 }
            << QList<double> { 1, 1, 0, 0 } << false << 5.0 << 0.0
            << QStringLiteral("Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. "
                              "Осадки в четверг с 15 до 16\u00A0ч, до 0,3\u00A0мм/ч. "
                              "Давление почти не меняется.");
        // A wind of 0.3 reads as calm, and 0.1 hPa an hour counts as hardly changing.
        QTest::newRow("dry and calm")
            << local(17, 10) << 0 << QList<double> {} << QList<double> {} << false << 0.3 << 0.1
            << QStringLiteral("Сейчас −3\u00A0°C, штиль. Ночью до −7. Без осадков. "
                              "Давление почти не меняется.");
        // At 12:00 the only wet hour, 2–3, is over, so it is left out.
        QTest::newRow("a spell that ended before now")
            << local(17, 12) << 2 << QList<double> { 0.5 } << QList<double> { 2 } << false << 5.0
            << 0.0
            << QStringLiteral(
                   "Сейчас −3\u00A0°C, ветер западный 5\u00A0м/с. Ночью до −7. Без осадков. "
                   "Давление почти не меняется.");
        // On the 15th the forecast has not begun, so "Сейчас" becomes the first hour's time, 01:00
        // Thursday at night (−7), and the next period named is the day.
        QTest::newRow("a forecast that starts later")
            << local(15, 10) << 0 << QList<double> {} << QList<double> {} << false << 5.0 << 0.0
            << QStringLiteral(
                   "В четверг в 1\u00A0ч −7\u00A0°C, ветер западный 5\u00A0м/с. Днём до −3. "
                   "Без осадков. Давление почти не меняется.");
    }
    void summary()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, wetFrom);
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, kinds);
        QFETCH(bool, storm);
        QFETCH(double, wind);
        QFETCH(double, pressureStep);
        QFETCH(QString, expected);
        hourly::Forecast f;
        QList<double> air;
        QList<double> pressure;
        for (int i = 0; i < 48; ++i) {
            // Index i is stamped (i + 1):00 local, so local hours 21 to 8 get −7 and the rest −3.
            const int hour = (i + 1) % 24;
            air << (hour >= 21 || hour < 9 ? -7.0 : -3.0);
            // Pressure is stored in pascals: (1000 + step × i) hPa times 100.
            pressure << (1000 + pressureStep * i) * 100;
        }
        setSeries(f, Series::AirTemperature, air);
        setSeries(f, Series::SeaLevelPressure, pressure);
        setSeries(f, Series::WindSpeed, filled(wind));
        setSeries(f, Series::WindDirection, filled(270));
        QList<double> wet = filled(0);
        QList<double> kind = filled(0);
        QList<double> storms = filled(0);
        // Rows must keep wetFrom plus the number of amounts within the 48 hours; the storm flag
        // marks only the second wet hour.
        for (int i = 0; i < amounts.size(); ++i) {
            wet[wetFrom + i] = amounts[i];
            kind[wetFrom + i] = kinds[i];
            storms[wetFrom + i] = storm && i == 1 ? 1 : 0;
        }
        setSeries(f, Series::Precipitation, wet);
        setSeries(f, Series::PrecipitationType, kind);
        setSeries(f, Series::Storm, storms);
        QCOMPARE(hours::summary(f, warsaw, now.toSecsSinceEpoch()), expected);
    }

    // The recorded answer told at 14:20 local time, and only up to the hour
    // given: the rest is not drawn.
    void summaryOfARecordedAnswer()
    {
        const hourly::Forecast f = warsawAnswer();
        const qint64 now = QDateTime(QDate(2026, 10, 31), QTime(14, 20), warsaw).toSecsSinceEpoch();
        QCOMPARE(hours::summary(f, warsaw, now),
            QStringLiteral(
                "Сейчас +9\u00A0°C, ветер северный 3\u00A0м/с. Ночью до +6. "
                "Дождь в субботу с 18 до 19\u00A0ч, до 0,2\u00A0мм/ч. Давление растёт."));
        // With the horizon four hours after the first stamp, 18:00 local, the rain told at 19:00
        // is beyond it; the night low and the pressure trend are dropped too.
        QCOMPARE(hours::summary(f, warsaw, now, 1793451600 + 4 * 3600),
            QStringLiteral("Сейчас +9\u00A0°C, ветер северный 3\u00A0м/с. Без осадков."));
    }

    // The hours of a real drawing: where each lies, which one a point of
    // the drawing picks, and their cards.
    void tableOfADrawing()
    {
        const hourly::Forecast f = warsawAnswer();
        const meteogram::DrawnMeteogram drawing = meteogram::drawMeteogram(
            f, { QStringLiteral("Варшава (Польша)"), { 212, 252 }, { 52.2298, 21.0117 }, warsaw });
        // Now is ten hours and 1000 seconds after the first stamp, which lands within hour 10.
        const qint64 now = 1793451600 + 10 * 3600 + 1000;
        const hours::HourTable table = hours::hourTable(f, drawing, warsaw, now);
        // The hours drawn, each with its values; the answer's later hours
        // are past the horizon.
        QCOMPARE(table.hours.size(), drawing.hours);
        QCOMPARE(table.current, 10);
        QCOMPARE(table.summary, hours::summary(f, warsaw, now));
        const QRect first = drawing.panels.front().plotRect;
        const QRect last = drawing.panels.back().plotRect;
        QCOMPARE(table.plotArea.top(), first.top());
        // The plot area runs from the first panel's top to the last panel's top plus its height,
        // covering all panels.
        QCOMPARE(table.plotArea.bottom(), last.top() + last.height());
        for (int i = 0; i < table.hours.size(); ++i) {
            const hours::Hour &h = table.hours[i];
            QCOMPARE(h.time, 1793451600 + i * 3600);
            // Each hour's x is where the drawing places that UTC instant.
            QCOMPARE(h.x, drawing.xAt(QDateTime::fromSecsSinceEpoch(h.time, Qt::UTC)));
            QVERIFY(table.plotArea.left() <= h.x && h.x <= table.plotArea.right());
            QCOMPARE(h.card, hours::hourCard(f, h.time, warsaw));
            QCOMPARE(table.hourAt(h.x), i);
            // Either side of an hour, up to half the way to the next or to
            // the plots' edge.
            QCOMPARE(
                table.hourAt(std::max(h.x - drawing.hourWidth * 0.45, table.plotArea.left())), i);
            QCOMPARE(
                table.hourAt(std::min(h.x + drawing.hourWidth * 0.45, table.plotArea.right())), i);
        }
        // The axis' start has no values: the left edge picks the first hour.
        QCOMPARE(table.hourAt(table.plotArea.left()), 0);
        QCOMPARE(table.hourAt(table.plotArea.right()), int(table.hours.size()) - 1);
        // A point outside the plot area picks no hour.
        QCOMPARE(table.hourAt(table.plotArea.left() - 1), -1);
        QCOMPARE(table.hourAt(table.plotArea.right() + 1), -1);
    }

    // A zone that cannot tell the local time tells UTC, never an invalid
    // date's month or weekday.
    void invalidZone()
    {
        const hourly::Forecast f = warsawAnswer();
        const qint64 t = 1793451600 + 3 * 3600;
        // A default-constructed QTimeZone is invalid, and both the card and the summary must then
        // read exactly as under UTC.
        QCOMPARE(hours::hourCard(f, t, QTimeZone()), hours::hourCard(f, t, QTimeZone::utc()));
        QCOMPARE(hours::summary(f, QTimeZone(), t), hours::summary(f, QTimeZone::utc(), t));
    }

    // A drawing without a single value tells no hours.
    void emptyDrawing()
    {
        hourly::Forecast f;
        // Every air temperature is missing, so the drawing has no values to place.
        setSeries(f, Series::AirTemperature, filled(missing));
        const meteogram::DrawnMeteogram drawing = meteogram::drawMeteogram(
            f, { QStringLiteral("Варшава (Польша)"), { 212, 252 }, { 52.2298, 21.0117 }, warsaw });
        const hours::HourTable table = hours::hourTable(f, drawing, warsaw, thursday);
        QVERIFY(table.hours.isEmpty());
        QVERIFY(table.summary.isEmpty());
        // With no hours even the plot's centre picks nothing.
        QCOMPARE(table.hourAt(table.plotArea.center().x()), -1);
    }
};

// Unlike the other suites, a GUI application object is created for this one.
QTEST_MAIN(TestHourValues)
#include "tst_hourvalues.moc"
