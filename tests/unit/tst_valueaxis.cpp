/*
 * Checks niceAxis, which picks rounded bounds and a step covering a value range within a number of
 * intervals, and ValueAxis, which lists tick values and maps a value to its share of the axis.
 * niceAxis rounds outwards, widens a range narrower than the minimum span about its middle, goes
 * beyond the given steps to 1, 2 or 5 times a power of ten, and returns nothing where doubles
 * cannot hold a result. Ticks are produced by counting steps, and share() interpolates between
 * knots at equal distances.
 */
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

#include "meteogram/valueaxis.h"

using namespace skyfold::meteogram;

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestValueAxis : public QObject
{
    Q_OBJECT

private slots:
    void niceBounds_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("minSpan");
        QTest::addColumn<int>("intervals");
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<std::optional<AxisBounds>>("expected");

        const QList<double> temperature { 2, 5, 10, 20 };
        // A step of 2 fits 3.2–17.8 into 2–18, which is eight intervals, the most allowed.
        QTest::newRow("rounded outwards")
            << 3.2 << 17.8 << 10.0 << 8 << temperature << std::optional(AxisBounds { 2, 18, 2 });
        // A step of 2 would need 18 intervals from −22 to 14; 5 gives −25 to 15, exactly eight.
        QTest::newRow("a coarser step for a wider range")
            << -21.0 << 14.0 << 10.0 << 8 << temperature
            << std::optional(AxisBounds { -25, 15, 5 });
        // A span of zero is widened to the minimum of 10 about 5, giving 0–10 in five steps of 2.
        QTest::newRow("flat: widened about its middle")
            << 5.0 << 5.0 << 10.0 << 8 << temperature << std::optional(AxisBounds { 0, 10, 2 });
        // A step of 5 would need 200 intervals; past the list, 100 still needs ten, so 200 gives
        // five.
        QTest::newRow("beyond the steps: 1, 2, 5 times a power of ten")
            << 0.0 << 1000.0 << 1.0 << 8 << QList<double> { 2, 5 }
            << std::optional(AxisBounds { 0, 1000, 200 });
        // Without steps the series starts from powers of ten: 0.1 would need four intervals, so
        // 0.2 gives 0.2–0.8 in three.
        QTest::newRow("no steps given") << 0.3 << 0.7 << 0.1 << 3 << QList<double> {}
                                        << std::optional(AxisBounds { 0.2, 0.8, 0.2 });
        // 0.7 − 0.4 is a rounding below 0.3: floored without care, it would
        // cost a tenth interval and the step.
        QTest::newRow("a bound a rounding off a step")
            << 0.7 - 0.4 << 1.2 << 0.5 << 9 << QList<double> { 0.1 }
            << std::optional(AxisBounds { 0.3, 1.2, 0.1 });
        // Widened to 10 about 1e12 + 2, then rounded outwards to the step of 2: 1e12 − 4 to 1e12 +
        // 8, six intervals.
        QTest::newRow("far from zero, still resolved")
            << 1e12 + 1 << 1e12 + 3 << 10.0 << 8 << temperature
            << std::optional(AxisBounds { 1e12 - 4, 1e12 + 8, 2 });
        // Here and below the result is empty: the bounds cannot be widened or spanned within a
        // double, or an input is infinite or not a number.
        QTest::newRow("too far from zero to widen")
            << 1e300 << 1e300 << 10.0 << 8 << temperature << std::optional<AxisBounds>();
        QTest::newRow("too wide for a double")
            << -1e308 << 1e308 << 10.0 << 8 << temperature << std::optional<AxisBounds>();
        QTest::newRow("infinite") << 0.0 << inf << 10.0 << 8 << temperature
                                  << std::optional<AxisBounds>();
        QTest::newRow("not a number")
            << notANumber << 3.0 << 10.0 << 8 << temperature << std::optional<AxisBounds>();
    }
    void niceBounds()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, minSpan);
        QFETCH(int, intervals);
        QFETCH(QList<double>, steps);
        QFETCH(std::optional<AxisBounds>, expected);
        const std::optional<AxisBounds> got = niceAxis(lo, hi, minSpan, intervals, steps);
        QCOMPARE(got.has_value(), expected.has_value());
        if (!got)
            return;
        QCOMPARE(got->lo, expected->lo);
        QCOMPARE(got->hi, expected->hi);
        QCOMPARE(got->step, expected->step);
    }

    // Ticks are counted, not summed: far from zero an added step would
    // vanish, and near it a sum of steps would leave a tick at 5e−17.
    void ticks()
    {
        // Near 1e16 an added 2 can be lost to rounding, so each tick is computed from its index.
        QCOMPARE(ValueAxis::linear(1e16, 1e16 + 8, 2).ticks,
            QList<double>({ 1e16, 1e16 + 2, 1e16 + 4, 1e16 + 6, 1e16 + 8 }));
        // The fourth tick of −0.3 to 0.3 must be exactly zero, not the residue a running sum
        // leaves.
        QCOMPARE(ValueAxis::linear(-0.3, 0.3, 0.1).ticks.at(3), 0.0);
        // More than a panel has rows for, or none to count: the ends only.
        QCOMPARE(ValueAxis::linear(0, 1000, 1).ticks, QList<double>({ 0, 1000 }));
        // A step of zero or not a number gives just the two ends.
        QCOMPARE(ValueAxis::linear(0, 10, 0).ticks, QList<double>({ 0, 10 }));
        QCOMPARE(ValueAxis::linear(0, 10, notANumber).ticks, QList<double>({ 0, 10 }));
    }

    // Knots at equal distances, linear between them and beyond the ends.
    void share()
    {
        ValueAxis heights;
        // Five knots make four equal segments of a quarter each: 11 lies halfway from 7 to 15, so
        // 0.75 + 0.125 = 0.875; 23 extends the last segment to 1.25 and −0.5 the first to −0.25.
        heights.knots = { 0, 0.5, 2, 7, 15 };
        const std::pair<double, double> cases[] = { { 0, 0 }, { 0.25, 0.125 }, { 2, 0.5 },
            { 11, 0.875 }, { 15, 1 }, { -0.5, -0.25 }, { 23, 1.25 } };
        for (const auto &[value, share] : cases)
            QCOMPARE(heights.share(value), share);
        // On a linear axis from −5 to 10, zero lies 5 of 15 along, one third.
        QCOMPARE(ValueAxis::linear(-5, 10, 5).share(0), 1.0 / 3);
    }
};

QTEST_GUILESS_MAIN(TestValueAxis)
#include "tst_valueaxis.moc"
