/*
 * Checks TimeFrame, which takes an hourly forecast, a time zone and a number of hours and derives
 * the frame's start and end, the local clock reading of each whole hour, and the nights within it
 * for a place. Helpers build forecasts whose only filled series starts one hour after a chosen UTC
 * hour, so the frame should begin at that hour. Every frame spans 48 hours; the tests check how
 * the start is chosen, how local hours behave across clock changes and in an invalid zone, and
 * that nights agree with sunTimes for the same place and zone.
 */
#include <QTest>

#include "data/placetime.h"
#include "meteogram/timeframe.h"

using namespace skyfold;
using namespace skyfold::meteogram;
using Series = hourly::Series;

namespace {

// One place at mid-latitude and one beyond the polar circle, for polar day and polar night.
constexpr GeoPoint warsaw { 52.2297, 21.0122 };
constexpr GeoPoint murmansk { 68.9585, 33.0827 };

// Seconds since the epoch for a whole UTC hour: utc(2026, 10, 31, 12) is noon UTC on that day.
qint64 utc(int y, int m, int d, int h)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// A series of `count` values of 1.0, `interval` seconds apart from `first`; a count of 0 gives an
// empty series.
hourly::TimeSeries everyStep(qint64 first, int interval, qsizetype count)
{
    hourly::TimeSeries s;
    s.firstTimestamp = first;
    s.interval = interval;
    s.values = QList<double>(count, 1.0);
    return s;
}

// An answer whose first hour ends an hour after `start`.
hourly::Forecast answerFrom(qint64 start)
{
    hourly::Forecast f;
    // Sixty hourly values whose first timestamp is start + 3600; the frame subtracts one interval
    // from it and so begins at `start`.
    f.series[size_t(Series::AirTemperature)] = everyStep(start + 3600, 3600, 60);
    return f;
}

} // namespace

class TestTimeFrame : public QObject
{
    Q_OBJECT

private slots:
    void start_data()
    {
        QTest::addColumn<hourly::Forecast>("forecast");
        QTest::addColumn<qint64>("start"); // -1: no time
        const qint64 t = utc(2026, 10, 31, 12);

        hourly::Forecast two = answerFrom(t);
        // Precipitation starts at t + 3 h with a 3 h step and air temperature at t + 1 h with a 1
        // h step, so both give t; the wind series starts earlier, at t − 7 h, but holds no values
        // and is passed over.
        two.series[size_t(Series::Precipitation)] = everyStep(t + 3 * 3600, 3 * 3600, 20);
        two.series[size_t(Series::WindSpeed)] = everyStep(t - 7 * 3600, 3600, 0);
        QTest::newRow("the earliest series less its interval; an empty one does not count")
            << two << t;
        hourly::Forecast runOnly;
        // With no series at all the run's start time decides the frame start.
        runOnly.fstart = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
        QTest::newRow("no series: the run") << runOnly << t;
        QTest::newRow("neither") << hourly::Forecast() << qint64(-1);
    }
    void start()
    {
        QFETCH(hourly::Forecast, forecast);
        QFETCH(qint64, start);
        const TimeFrame frame(forecast, QTimeZone("Europe/Warsaw"), 48);
        QCOMPARE(frame.isValid(), start >= 0);
        if (start < 0) {
            QVERIFY(frame.localHours().isEmpty());
            QVERIFY(frame.nights(warsaw).isEmpty());
            return;
        }
        QCOMPARE(frame.start(), start);
        // The end is the start plus 48 hours, and both ends are listed, hence 49 local hours.
        QCOMPARE(frame.end(), start + 48 * 3600);
        QCOMPARE(frame.localHours().size(), 49);
    }

    // Local hours across the change of the clocks, and in a zone that
    // cannot tell them; the six-hour marks name each local day's 00, 06,
    // 12 and 18 once, whatever hour the clocks skip or repeat.
    void localHours_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QList<int>>("firstHours");
        QTest::addColumn<int>("marks");
        const QTimeZone warsawZone("Europe/Warsaw");
        // 22:00 UTC is local midnight under summer time. After the clocks go back, 48 hours reach
        // 23:00 on the 26th, so the marks are 00, 06, 12 and 18 on each of two days, eight in all.
        QTest::newRow("autumn: 02 twice")
            << warsawZone << utc(2026, 10, 24, 22) << QList<int> { 0, 1, 2, 2, 3 } << 8;
        // 22:00 UTC is 23:00 local; the 48 hours end at 00:00 local on the 31st after the skipped
        // 02, adding a ninth mark.
        QTest::newRow("spring: no 02")
            << warsawZone << utc(2026, 3, 28, 22) << QList<int> { 23, 0, 1, 3, 4 } << 9;
        QTest::newRow("no local time: UTC")
            << QTimeZone() << utc(2026, 3, 28, 22) << QList<int> { 22, 23, 0, 1, 2 } << 8;
    }
    void localHours()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(qint64, start);
        QFETCH(QList<int>, firstHours);
        QFETCH(int, marks);
        const TimeFrame frame(answerFrom(start), zone, 48);
        // Even when given an invalid zone the frame reports a valid one, and the hours then read
        // as UTC, as the third row expects.
        QVERIFY(frame.zone().isValid());
        QList<int> hours;
        for (qsizetype i = 0; i < firstHours.size(); ++i) {
            const QDateTime &local = frame.localHours()[i];
            QVERIFY(local.isValid());
            // Each entry lies exactly one hour after the previous in absolute time, even where the
            // clock reading repeats or skips.
            QCOMPARE(local.toSecsSinceEpoch(), start + i * 3600);
            hours.append(local.time().hour());
        }
        QCOMPARE(hours, firstHours);
        QSet<QDateTime> marked;
        for (const QDateTime &local : frame.localHours()) {
            if (TimeFrame::sixHourMark(local))
                marked.insert(QDateTime(local.date(), local.time()));
        }
        QCOMPARE(marked.size(), marks);
        // Between whole hours the local time is still told.
        QCOMPARE(frame.local(start + 1800).toSecsSinceEpoch(), start + 1800);
    }

    // Nights run from sunset to sunrise, whole across midnight, clipped to
    // the frame; beyond the polar circle one night may fill the frame, or
    // there is none.
    void nights_data()
    {
        QTest::addColumn<GeoPoint>("place");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fromStart"); // the first night is under way at the start
        const QTimeZone warsawZone("Europe/Warsaw");
        const QTimeZone moscow("Europe/Moscow");
        // A noon UTC start falls in daylight, so the first night begins at a sunset rather than at
        // the frame start.
        QTest::newRow("two nights across midnight")
            << warsaw << warsawZone << utc(2026, 10, 31, 12) << 2 << false;
        // From midnight UTC the first night is already under way and clipped at the start; 48
        // hours later the frame ends at night again, giving three.
        QTest::newRow("under way at the start")
            << warsaw << warsawZone << utc(2026, 10, 31, 0) << 3 << true;
        QTest::newRow("across the change of the clocks")
            << warsaw << warsawZone << utc(2026, 10, 24, 12) << 2 << false;
        // In December there is one night filling the whole frame; in June there is none.
        QTest::newRow("polar night") << murmansk << moscow << utc(2026, 12, 20, 0) << 1 << true;
        QTest::newRow("polar day") << murmansk << moscow << utc(2026, 6, 20, 0) << 0 << false;
    }
    void nights()
    {
        QFETCH(GeoPoint, place);
        QFETCH(QTimeZone, zone);
        QFETCH(qint64, start);
        QFETCH(int, count);
        QFETCH(bool, fromStart);
        const TimeFrame frame(answerFrom(start), zone, 48);
        const auto nights = frame.nights(place);
        QCOMPARE(nights.size(), count);
        for (qsizetype i = 0; i < nights.size(); ++i) {
            const auto [from, to] = nights[i];
            // Every night lies inside the frame, has a positive length, and is separated from the
            // one before it by a gap.
            QVERIFY(frame.start() <= from && from < to && to <= frame.end());
            if (i > 0)
                QVERIFY(nights[i - 1].second < from);
            const QDateTime dusk = frame.local(from);
            const QDateTime dawn = frame.local(to);
            // Only unclipped ends are checked: a start after the frame start must be that local
            // day's sunset, an end before the frame end that day's sunrise.
            if (from > frame.start()) {
                const SunTimes sun = sunTimes(place, dusk.date(), zone);
                QCOMPARE(sun.sunset.toSecsSinceEpoch(), from);
            }
            if (to < frame.end()) {
                const SunTimes sun = sunTimes(place, dawn.date(), zone);
                QCOMPARE(sun.sunrise.toSecsSinceEpoch(), to);
                // A night whose ends were both unclipped crosses midnight, so its dusk date
                // precedes its dawn date.
                QVERIFY(from == frame.start() || dusk.date() < dawn.date());
            }
        }
        if (count > 0)
            QCOMPARE(nights.first().first == frame.start(), fromStart);
        // Only the polar-night row must span exactly the frame.
        if (QTest::currentDataTag() == QByteArray("polar night"))
            QCOMPARE(nights.first(), std::pair(frame.start(), frame.end()));
    }
};

QTEST_GUILESS_MAIN(TestTimeFrame)
#include "tst_timeframe.moc"
