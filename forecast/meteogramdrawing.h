#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimeZone>

#include <array>

#include "forecast/grid.h"
#include "forecast/meteogramstyle.h"
#include "forecast/pointforecast.h"

// Our own meteogram, drawn from hourly series (the point API's, or another
// source's read into the same form): the seven
// panels of the legend with Russian captions, hours in the place's local
// time, night shaded from the computed sunrise and sunset.
namespace skyfold::meteogram {

struct Place
{
    QString name;
    GridCell cell;
    GeoPoint location;
    QTimeZone zone;
};

// Logical pixels: the default window's forecast area shows it at 1:1, and
// its width tells the view it is not one of the service's pictures.
inline constexpr QSize drawnSize { 560, 820 };

// A stretch of the x axis, in logical pixels, both ends included.
struct XRange
{
    qreal from = 0;
    qreal to = 0;
    bool operator==(const XRange &) const = default;
};

// Where one series left ink, left to right, touching stretches merged.
struct Trace
{
    Series series;
    QList<XRange> ranges;
};

struct DrawnPanel
{
    Panel panel;
    QRect rect; // the whole panel: caption strip and plot
    QRect plotRect; // the axes' box
    QRect captionRect;
    QString caption;
    QString note; // written inside a panel whose quantities the source does not give
    QList<Trace> traces;
    QList<double> ticks; // the values of the grid lines across the plot

    const Trace *trace(Series s) const;
};

struct TimeLabel
{
    QDateTime time; // the labelled instant, in the place's zone
    QString text;
    qreal x = 0; // where the label points (its centre or, for dates, start)
    QRect rect; // the text's box
};

// Everything is in logical pixels; the image has drawnSize × the device
// pixel ratio device pixels and carries that ratio.
struct DrawnMeteogram
{
    QImage image;
    QRect headerRect;
    QString headerTitle;
    QString headerDetails;
    std::array<DrawnPanel, panelCount> panels;
    QRect timeAxisRect;
    QList<TimeLabel> hourLabels; // every 6 local hours, left to right
    QList<TimeLabel> dateLabels; // the local days, "чт 17.12"
    QList<XRange> nights; // shaded stretches of the time axis
    QDateTime axisStart; // the left edge: the run's start
    qreal hourWidth = 0; // logical pixels per hour

    qreal xAt(const QDateTime &t) const;
};

DrawnMeteogram drawMeteogram(
    const point::PointForecast &forecast, const Place &place, qreal devicePixelRatio = 1.0);

} // namespace skyfold::meteogram
