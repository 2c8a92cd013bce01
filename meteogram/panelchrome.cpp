/*
 * Draws the parts of a panel around its data: night shading, grid lines, frame, tick labels, the
 * caption box with units, and a note for a panel whose source gives none of its series.
 * drawMeteogram calls panelBackground before paintPanel, so the shading lies under the data. It
 * then calls note, frame and captionBox after it, so these lie over the plot. The grid and labels
 * functions take a Plot instead of a panel; grid also records the value ticks in the panel. The
 * showsHumidity check decides both whether the cloud panel has room for humidity and its
 * right-hand units text.
 */
#include "meteogram/panelchrome.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "meteogram/drawnstyle.h"
#include "meteogram/hourvalues.h"

namespace skyfold::meteogram::paint {

using hourly::Series;

namespace {

// The least plot of clouds and fog that also shows the humidity.
constexpr int humidityPlotHeight = 60;

// The left unit belongs to the main scale and the right one to the second scale. An empty right
// unit means no right-hand caption text.
std::pair<QString, QString> units(Panel panel)
{
    switch (panel) {
    case Panel::Temperature:
        return { QStringLiteral("°C"), {} };
    case Panel::Precipitation:
        return { QStringLiteral("мм/ч"), QStringLiteral("вероятность, %") };
    case Panel::Pressure:
        return { QStringLiteral("гПа"), QStringLiteral("мм рт. ст.") };
    case Panel::WindSpeed:
        return { QStringLiteral("м/с"), QStringLiteral("км/ч") };
    case Panel::WindDirection:
        return { QStringLiteral("стрелка — куда дует ветер"), {} };
    case Panel::CloudBaseVisibility:
        return { QStringLiteral("км"), QStringLiteral("видимость, км") };
    case Panel::CloudCoverFog:
        return { QStringLiteral("октанты"), QStringLiteral("туман, %") };
    }
    return {};
}

} // namespace

// The night stretches are computed once per drawing in x pixels. Each one is filled over the
// plot's full height.
void panelBackground(Sheet &sheet, DrawnPanel &panel)
{
    const QRectF area(panel.plotRect);
    const QColor night = styleColor(Mark::Night);
    for (const XRange &n : sheet.out.nights)
        sheet.ink.fill(QRectF(QPointF(n.from, area.top()), QPointF(n.to, area.bottom())), night);
}

// Horizontal lines run one pixel inside the frame at each value tick, and those ticks are stored
// on the panel. Vertical lines stand at the hours TimeFrame marks as six-hourly, darker at local
// midnight. Hour h lies at axisX + h × hourWidth.
void grid(Sheet &sheet, const Plot &pl, bool horizontal)
{
    const QRectF &a = pl.area;
    if (horizontal) {
        pl.panel->ticks = pl.axis.ticks;
        for (double v : pl.axis.ticks)
            sheet.ink.hline(pl.y(v), a.left() + 1, a.right() - 1, rgba(colors::grid));
    }
    // Without a valid frame there are no hours, so only the value grid is drawn.
    if (!sheet.frame.isValid())
        return;
    for (int h = 0; h <= sheet.frame.hours(); ++h) {
        const QDateTime &local = sheet.frame.localHours()[h];
        if (!TimeFrame::sixHourMark(local))
            continue;
        const bool midnight = local.time().hour() == 0;
        sheet.ink.vline(sheet.x(sheet.frame.start() + h * 3600), a.top(), a.bottom(),
            rgba(midnight ? colors::gridMidnight : colors::grid));
    }
}

void frame(Sheet &sheet, const DrawnPanel &panel)
{
    const QRectF a(panel.plotRect);
    const QColor c = rgba(colors::frame);
    // The half-pixel offsets put each one-pixel stroke on the plot rectangle's outermost rows and
    // columns.
    sheet.ink.hline(a.top() + 0.5, a.left(), a.right(), c);
    sheet.ink.hline(a.bottom() - 0.5, a.left(), a.right(), c);
    sheet.ink.vline(a.left() + 0.5, a.top(), a.bottom(), c);
    sheet.ink.vline(a.right() - 0.5, a.top(), a.bottom(), c);
}

void labels(Sheet &sheet, const Plot &pl, const ValueAxis &axis, bool right,
    const std::function<QString(double)> &text)
{
    // Right-hand labels vanish when the layout gave up the second scales for want of width.
    if (right && !sheet.layout.rightScales)
        return;
    sheet.painter.setFont(sheet.tickFont);
    sheet.painter.setPen(rgba(colors::axisText));
    // Digits are placed by their ink, the cap height, so that the end
    // labels stay level with the plot's edges and neighbours can be close.
    const double cap = sheet.tickMetrics.capHeight();
    QList<QRectF> placed;
    for (double v : axis.ticks) {
        // Tick labels drop the zeros a fixed count of decimals would add.
        const QString s
            = text ? text(v) : hours::number(v, axis.decimals, hours::Decimals::Trimmed);
        if (s.isEmpty())
            continue;
        const double w = sheet.tickMetrics.horizontalAdvance(s);
        // Clamped so that each label box stays inside the plot's height. For example, with a cap
        // height of 7 and a plot top at y = 100, a tick at the top edge is centred at 103.5, and
        // its box spans 100–107.
        const double cy
            = std::clamp(pl.y(axis, v), pl.area.top() + cap / 2, pl.area.bottom() - cap / 2);
        const QRectF ink = right ? QRectF(pl.area.right() + 3, cy - cap / 2, w, cap)
                                 : QRectF(pl.area.left() - 3 - w, cy - cap / 2, w, cap);
        // Ticks are taken in order, and the first label placed wins. A later label whose box comes
        // within 3 px vertically of a placed one is skipped.
        const bool clash = std::any_of(placed.begin(), placed.end(),
            [&](const QRectF &o) { return o.adjusted(0, -3, 0, 3).intersects(ink); });
        if (clash)
            continue;
        placed.append(ink);
        // The point is the baseline, so the box's bottom is where the digits stand and their cap
        // height fills the box.
        sheet.painter.drawText(QPointF(ink.left(), ink.bottom()), s);
    }
}

// True when the forecast has any series this panel draws, or, for temperature, either band bound.
// An unlisted panel counts as given, so it gets no note.
bool givesAny(const Sheet &sheet, Panel panel)
{
    const auto any = [&](std::initializer_list<Series> keys) {
        return std::any_of(
            keys.begin(), keys.end(), [&](Series k) { return sheet.forecast.get(k); });
    };
    switch (panel) {
    case Panel::Temperature:
        return any({ Series::AirTemperature, Series::AirTemperatureMin, Series::AirTemperatureMax,
                   Series::DewPoint, Series::FeelsLike, Series::GroundTemperatureMin,
                   Series::GroundTemperatureMax })
            || sheet.forecast.temperatureBandLow || sheet.forecast.temperatureBandHigh;
    case Panel::Precipitation:
        return any({ Series::Precipitation, Series::PrecipitationMax,
            Series::PrecipitationProbability, Series::Storm });
    case Panel::Pressure:
        return any({ Series::SeaLevelPressure });
    case Panel::WindSpeed:
        return any({ Series::WindSpeed, Series::WindGust });
    case Panel::WindDirection:
        return any({ Series::WindDirection });
    case Panel::CloudBaseVisibility:
        return any({ Series::Visibility, Series::CloudBase01, Series::CloudBase25,
            Series::CloudBase45, Series::CloudBase65, Series::CloudBase79, Series::CloudTop });
    case Panel::CloudCoverFog:
        return any({ Series::CloudHigh, Series::CloudMid, Series::CloudLow, Series::CloudVeryLow,
            Series::CloudTotal, Series::Fog });
    }
    return true;
}

// Sets the note first, so the output reports it even though it is only painted text.
void note(Sheet &sheet, DrawnPanel &panel)
{
    panel.note = QStringLiteral("Источник не даёт этих данных");
    sheet.painter.setFont(font(12));
    sheet.painter.setPen(QColor(0x60, 0x60, 0x60));
    sheet.painter.drawText(QRectF(panel.plotRect), Qt::AlignCenter, panel.note);
}

void captionBox(Sheet &sheet, DrawnPanel &panel)
{
    const QFont f = font(10, true);
    const QFontMetricsF fm(f);
    // The caption text width is rounded up, plus 10 px of padding. The half-pixel origin keeps the
    // one-pixel rounded outline crisp.
    const double w = std::ceil(fm.horizontalAdvance(panel.caption)) + 10;
    const QRectF box(sheet.layout.left + 2.5, panel.rect.top() + 1.5, w, captionStrip - 3);
    sheet.painter.setFont(f);
    sheet.painter.setPen(QPen(QColor(0x60, 0x7D, 0x8B, 150), 1));
    sheet.painter.setBrush(QColor(255, 255, 255, 165));
    sheet.painter.drawRoundedRect(box, 3, 3);
    sheet.painter.setPen(QColor(0x26, 0x32, 0x38, 235));
    sheet.painter.drawText(box, Qt::AlignCenter, panel.caption);
    panel.captionRect = box.toAlignedRect();

    auto [left, right] = units(panel.panel);
    // With humidity shown, the right-hand units name it too.
    if (showsHumidity(sheet, panel))
        right = QStringLiteral("туман, влажность, %");
    sheet.painter.setFont(sheet.tickFont);
    sheet.painter.setPen(rgba(colors::axisText));
    const QRectF strip(panel.rect.left(), panel.rect.top(), panel.rect.width(), captionStrip);
    // Left units always follow the caption box. Right units are drawn only when they would stay
    // more than 8 px clear of the left text; otherwise they are dropped.
    double used = box.right() + 6;
    if (!left.isEmpty()) {
        const QRectF r(
            used, strip.top(), sheet.tickMetrics.horizontalAdvance(left), strip.height());
        sheet.painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, left);
        used = r.right();
    }
    if (!right.isEmpty() && sheet.layout.rightScales) {
        const double rw = sheet.tickMetrics.horizontalAdvance(right);
        const QRectF r(strip.right() - 4 - rw, strip.top(), rw, strip.height());
        if (r.left() > used + 8)
            sheet.painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, right);
    }
}

// Humidity needs its series, the cloud and fog panel, and a plot at least 60 px tall.
bool showsHumidity(const Sheet &sheet, const DrawnPanel &panel)
{
    return sheet.forecast.get(Series::Humidity) && panel.panel == Panel::CloudCoverFog
        && panel.plotRect.height() >= humidityPlotHeight;
}

} // namespace skyfold::meteogram::paint
