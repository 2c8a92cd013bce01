#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimeZone>

#include <array>

#include "data/grid.h"
#include "data/hourlyforecast.h"
#include "meteogram/meteogramstyle.h"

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

// The canvas of a drawing made without a window to fit, in logical pixels:
// its text sizes are the least any canvas gets.
inline constexpr QSize drawnSize { 560, 820 };

// The hours drawn from the axis' start, whatever the answer's length: the
// window's title promises a forecast for 48 hours.
inline constexpr int horizonHours = 48;

// The room a drawing is made for, in logical pixels: its size, and the
// rectangles of it over which something else lies (the window's floating
// buttons). Nothing of the drawing is put under one: the panels, the header
// and the time axis are laid out around them.
struct Canvas
{
    QSize size = drawnSize;
    QList<QRect> covered;
    bool operator==(const Canvas &) const = default;
};

// Where a canvas is too small for every panel at its least height, panels
// give way in this order (first the first); the temperature always stays.
// Before any panel, the header gives up its second line; a plot narrower
// than four pixels an hour gives up the scales at its right.
inline constexpr std::array<Panel, panelCount - 1> panelsGivingWay = {
    Panel::CloudBaseVisibility,
    Panel::WindDirection,
    Panel::CloudCoverFog,
    Panel::Pressure,
    Panel::WindSpeed,
    Panel::Precipitation,
};

// A stretch of the x axis, in logical pixels, both ends included.
struct XRange
{
    qreal from = 0;
    qreal to = 0;
    bool operator==(const XRange &) const = default;
};

// Where one mark left ink, left to right, touching stretches merged.
struct Trace
{
    Mark mark;
    QList<XRange> ranges;
};

// A panel that gave way for want of room has null rectangles and no traces.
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

    const Trace *trace(Mark m) const;
    bool shown() const { return !plotRect.isNull(); }
};

struct TimeLabel
{
    QDateTime time; // the labelled instant, in the place's zone
    QString text;
    qreal x = 0; // where the label points (its centre or, for dates, start)
    QRect rect; // the text's box
};

// Everything is in logical pixels; the image has the canvas' size × the
// device pixel ratio device pixels and carries that ratio.
struct DrawnMeteogram
{
    QImage image;
    QSize size; // logical
    QRect headerRect;
    QString headerTitle;
    QString headerDetails;
    std::array<DrawnPanel, panelCount> panels;
    QRect timeAxisRect;
    QList<TimeLabel> hourLabels; // every 6 local hours, left to right
    QList<TimeLabel> dateLabels; // the local days, "чт 17.12"
    QList<XRange> nights; // shaded stretches of the time axis
    QDateTime axisStart; // the left edge: the run's start
    qreal axisX = 0; // where axisStart lies: the plots' left frame line
    qreal hourWidth = 0; // logical pixels per hour
    int hours = horizonHours; // drawn from axisStart; the last lies inside the right frame
    bool rightScales = true; // the second scales at the plots' right

    qreal xAt(const QDateTime &t) const;
};

DrawnMeteogram drawMeteogram(const hourly::Forecast &forecast, const Place &place,
    qreal devicePixelRatio = 1.0, const Canvas &canvas = {});

} // namespace skyfold::meteogram
