#pragma once

#include "data/hourlyforecast.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTimeZone>

#include <limits>

namespace skyfold::meteogram {
struct DrawnMeteogram;
}

// Our meteogram in words: the values of one hour as a card, what the whole
// drawing shows as a few sentences for a screen reader, and where each hour
// lies in the drawing.
namespace skyfold::hours {

// Whether a number keeps the zeros at the end of its decimals ("2,50") or
// drops them, and the comma with them ("2,5", "2").
enum class Decimals { Fixed, Trimmed };

// A number as a Russian reader writes it: decimal comma, the real minus, and
// no "−0" for what rounds to zero.
QString number(double value, int decimals = 0, Decimals trailing = Decimals::Fixed);
// Whole degrees with their sign: "−3", "+5", "0".
QString temperature(double celsius);
// The side the wind blows from, as Russian forecasts name it: "западный",
// "северо-восточный" (eight points).
QString windFrom(double degrees);

// Below this a wind is calm, and has no side it blows from.
inline constexpr double calmBelow = 0.5; // m/s
// Less precipitation than this in an hour is a trace, not a spell.
inline constexpr double spellFrom = 0.1; // mm

// The card of the hour at `time` (unix seconds, a time stamp of the series):
// its local time, then one line a quantity, the instant values of that moment
// and the precipitation of the hour that ends then. A line whose series the
// source does not give is left out; one without a value this hour says so.
QString hourCard(const hourly::Forecast &forecast, qint64 time, const QTimeZone &zone);

// What the forecast holds from `now` to `until` (unix seconds), in a few
// sentences: the weather now, the coming night's lowest or day's highest
// temperature, the first spell of precipitation with its kind and the
// pressure's trend.
QString summary(const hourly::Forecast &forecast, const QTimeZone &zone, qint64 now,
    qint64 until = std::numeric_limits<qint64>::max());

struct Hour
{
    qint64 time = 0; // unix seconds
    qreal x = 0; // logical pixels of the drawing
    QString card;
};

// The hours of one drawing, left to right, and what a view needs to point at
// them. Made from the drawing's own geometry, so it stays true at any size.
struct HourTable
{
    QList<Hour> hours;
    // Logical pixels of the drawing: across every panel's plot.
    QRectF plotArea;
    QString summary;
    // The hour nearest to the moment the table was made for.
    int current = 0;

    // The hour nearest to x of the drawing; -1 beside the plots.
    int hourAt(qreal x) const;
};

HourTable hourTable(const hourly::Forecast &forecast, const meteogram::DrawnMeteogram &drawing,
    const QTimeZone &zone, qint64 now);

} // namespace skyfold::hours
