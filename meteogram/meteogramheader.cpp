/*
 * Draws the header strip over the panels and records in the sheet's output what it wrote. The
 * first line has the place's name at the left and the run or update time at the right, and the
 * name is elided so that both fit. The second line joins details with a middle dot and stops
 * before the first one that would overflow. It is drawn only when the layout keeps room for it. A
 * grid-coloured rule then closes the header along its bottom edge.
 */
#include "meteogram/meteogramheader.h"

#include <QFontMetricsF>

#include <cmath>

#include "data/placetime.h"
#include "meteogram/drawnstyle.h"
#include "meteogram/hourvalues.h"

namespace skyfold::meteogram::paint {

void paintHeader(Sheet &sheet)
{
    const QRectF r(sheet.out.headerRect);
    const QFont titleFont = font(14, true);
    const QFont runFont = font(11);
    const QFont detailFont = font(10);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF rm(runFont);
    const QFontMetricsF dm(detailFont);

    // Another source is named with its credit and the time it last
    // updated the forecast; the point API by its run and the cell.
    const std::optional<hourly::Attribution> &credit = sheet.forecast.attribution;
    // Valid only when another source credits the forecast and gives a valid update time, shown in
    // the place's zone.
    const QDateTime updated = credit && credit->updatedAt.isValid()
        ? credit->updatedAt.toTimeZone(sheet.place.zone)
        : QDateTime();
    // The run falls back from the forecast's start to the update time, then to the axis' start. If
    // none of them is valid there is no run text, no sun and no zone offset.
    const QDateTime run = sheet.forecast.fstart.isValid()
        ? sheet.forecast.fstart.toTimeZone(sheet.place.zone)
        : updated.isValid() ? updated
                            : sheet.out.axisStart;
    // With a credit, the right side shows only the update time, or nothing if there is none.
    // Without a credit it shows "прогноз от" and the run.
    const QString runText = !run.isValid() ? QString()
        : credit                           ? (updated.isValid()
                                            ? QStringLiteral("обновлён ") + updated.toString(QStringLiteral("dd.MM HH:mm"))
                                            : QString())
                 : QStringLiteral("прогноз от ") + run.toString(QStringLiteral("dd.MM HH:mm"));
    const double runWidth = rm.horizontalAdvance(runText);
    // The header width less an 8 px margin on each side, the run text and a 12 px gap. For
    // example, a header 560 px wide with a run text 100 px wide leaves 560 − 16 − 100 − 12 = 432
    // px for the name.
    const double titleRoom = r.width() - 16 - runWidth - 12;
    sheet.out.headerTitle = tm.elidedText(sheet.place.name, Qt::ElideRight, titleRoom);

    const QColor ink(0x26, 0x32, 0x38);
    sheet.painter.setPen(ink);
    sheet.painter.setFont(titleFont);
    // The name and the run text share this rectangle, one aligned left and one aligned right; only
    // the name's elision keeps them apart.
    const QRectF line1(r.left() + 8, r.top() + 3, r.width() - 16, tm.height());
    sheet.painter.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter, sheet.out.headerTitle);
    sheet.painter.setFont(runFont);
    sheet.painter.drawText(line1, Qt::AlignRight | Qt::AlignVCenter, runText);

    // Details as far as they fit: the cell, the coordinates, the sun.
    QStringList parts;
    // The credit and licence take the place of the grid cell.
    if (credit)
        parts << credit->credit + QStringLiteral(", ") + credit->licence;
    else
        parts << QStringLiteral("ячейка %1/%2").arg(sheet.place.cell.row).arg(sheet.place.cell.col);
    const GeoPoint at = sheet.place.location;
    // The sign is dropped here and given by the hemisphere letters instead. Negative latitude is
    // south and negative longitude is west; zero counts as north or east.
    const auto degrees
        = [](double v) { return hours::number(std::abs(v), 2, hours::Decimals::Trimmed); };
    parts << QStringLiteral("%1° %2, %3° %4")
                 .arg(degrees(at.lat),
                     at.lat < 0 ? QStringLiteral("ю. ш.") : QStringLiteral("с. ш."),
                     degrees(at.lon),
                     at.lon < 0 ? QStringLiteral("з. д.") : QStringLiteral("в. д."));
    if (run.isValid()) {
        // The sun times are for the run's local date only, not for each day on the axis. Any kind
        // that is not Normal or PolarDay is written as polar night.
        const SunTimes sun = sunTimes(sheet.place.location, run.date(), sheet.place.zone);
        if (sun.kind == SunTimes::Kind::Normal)
            parts << QStringLiteral("восход %1, заход %2")
                         .arg(sun.sunrise.toString(QStringLiteral("HH:mm")),
                             sun.sunset.toString(QStringLiteral("HH:mm")));
        else
            parts << (sun.kind == SunTimes::Kind::PolarDay ? QStringLiteral("полярный день")
                                                           : QStringLiteral("полярная ночь"));
        // The offset at the run's moment is written with a true minus sign. It shows hours alone
        // when whole, e.g. −10800 s gives "UTC−3", and H:mm otherwise, e.g. 19800 s gives
        // "UTC+5:30".
        const int offset = run.offsetFromUtc();
        parts << QStringLiteral("время местное, UTC%1%2")
                     .arg(offset < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
                     .arg(QTime(0, 0)
                              .addSecs(std::abs(offset))
                              .toString(std::abs(offset) % 3600 ? QStringLiteral("H:mm")
                                                                : QStringLiteral("H")));
    }
    QString details;
    const QString sep = QStringLiteral(" · ");
    // Greedy and in order: the first part that would overflow ends the line, and shorter parts
    // after it are not tried. If the first part is already too wide, details stay empty.
    for (const QString &part : parts) {
        const QString next = details.isEmpty() ? part : details + sep + part;
        if (dm.horizontalAdvance(next) > r.width() - 16)
            break;
        details = next;
    }
    sheet.out.headerDetails = details;
    sheet.painter.setFont(detailFont);
    sheet.painter.setPen(QColor(0x60, 0x7D, 0x8B));
    // When the layout has dropped the second line, the recorded details are cleared so that the
    // output matches the image.
    if (sheet.layout.headerDetails)
        sheet.painter.drawText(
            QRectF(r.left() + 8, line1.bottom() + 2, r.width() - 16, dm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, details);
    else
        sheet.out.headerDetails.clear();
    // Centred on the header's last pixel row, so that the one-pixel rule covers it exactly.
    sheet.ink.hline(r.bottom() - 0.5, r.left(), r.right() + 1, rgba(colors::grid));
}

} // namespace skyfold::meteogram::paint
