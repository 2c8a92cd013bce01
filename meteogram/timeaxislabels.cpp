/*
 * Lays out the time axis under the plots in two rows: local hours every six hours above, dates
 * below. A list of placed boxes keeps labels inside the axis and at least 3 px apart. Each label
 * actually drawn is recorded in the sheet's output with its rect. The list is cleared after the
 * hours, so dates only avoid each other.
 */
#include "meteogram/timeaxislabels.h"

#include <QFontMetricsF>

#include <algorithm>

#include "meteogram/drawnstyle.h"

namespace skyfold::meteogram::paint {

namespace {

QString weekday(int dayOfWeek)
{
    static const char16_t *const names[] = { u"пн", u"вт", u"ср", u"чт", u"пт", u"сб", u"вс" };
    // Qt numbers days from 1 for Monday to 7. The clamp keeps the 0 of an invalid date inside the
    // table.
    return QString::fromUtf16(names[std::clamp(dayOfWeek, 1, 7) - 1]);
}

QString dateText(QDate d)
{
    return weekday(d.dayOfWeek()) + QLatin1Char(' ') + d.toString(QStringLiteral("dd.MM"));
}

} // namespace

void paintTimeAxis(Sheet &sheet)
{
    if (!sheet.frame.isValid())
        return;
    const QRectF axis(sheet.out.timeAxisRect);
    const QFont hourFont = font(10);
    const QFont dateFont = font(10, true);
    const QFontMetricsF hm(hourFont);
    const QFontMetricsF dm(dateFont);
    const double row1 = axis.top() + 2;
    const double row2 = row1 + hm.height() + 2;
    QList<QRectF> placed;
    // A box is free if it lies within the axis' width and no placed box, widened by 3 px on each
    // side, overlaps it.
    const auto free = [&placed, &axis](const QRectF &r) {
        return r.left() >= axis.left() && r.right() <= axis.right()
            && std::none_of(placed.begin(), placed.end(),
                [&](const QRectF &o) { return o.adjusted(-3, 0, 3, 0).intersects(r); });
    };
    sheet.painter.setPen(rgba(colors::axisText));
    QList<TimeLabel> dates;
    // Walks every whole hour of the frame, ends included, through the frame's cached local times.
    for (int h = 0; h <= sheet.frame.hours(); ++h) {
        const qint64 t = sheet.frame.start() + h * 3600;
        const QDateTime &local = sheet.frame.localHours()[h];
        if (!TimeFrame::sixHourMark(local))
            continue;
        const double cx = sheet.x(t);
        const QString text = local.toString(QStringLiteral("HH"));
        const double w = hm.horizontalAdvance(text);
        const QRectF box(cx - w / 2, row1, w, hm.height());
        // A midnight gets a tick through both rows and a date label starting 3 px to its right.
        // Other six-hour marks get a 2 px tick.
        if (local.time().hour() == 0) {
            sheet.ink.vline(cx, axis.top(), row2 + dm.height(), rgba(colors::gridMidnight));
            dates.append(TimeLabel { local, dateText(local.date()), cx + 3, {} });
        } else {
            sheet.ink.vline(cx, axis.top(), axis.top() + 2, rgba(colors::frame));
        }
        // Ticks are drawn even when their label has no room.
        if (!free(box))
            continue;
        placed.append(box);
        sheet.painter.setFont(hourFont);
        sheet.painter.drawText(box, Qt::AlignCenter, text);
        sheet.out.hourLabels.append(TimeLabel { local, text, cx, box.toAlignedRect() });
    }
    // The first, partial day is named at the axis' start if there is room
    // before the next date.
    const QDateTime first = sheet.out.axisStart;
    // A first day that begins after midnight is named at the axis' start.
    if (first.time() != QTime(0, 0))
        dates.prepend(TimeLabel { first, dateText(first.date()), sheet.out.axisX + 2.5, {} });
    placed.clear();
    sheet.painter.setFont(dateFont);
    for (qsizetype i = 0; i < dates.size(); ++i) {
        TimeLabel &d = dates[i];
        const QRectF box(d.x, row2, dm.horizontalAdvance(d.text), dm.height());
        // A date gives way when its right edge plus 6 px reaches the next date's start, so the
        // partial first day yields to the first midnight.
        const bool crowds = i + 1 < dates.size() && box.right() + 6 > dates[i + 1].x;
        if (crowds || !free(box))
            continue;
        placed.append(box);
        sheet.painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, d.text);
        d.rect = box.toAlignedRect();
        sheet.out.dateLabels.append(d);
    }
}

} // namespace skyfold::meteogram::paint
