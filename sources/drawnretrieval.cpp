/*
 * Helpers shared by the retrievals that draw their own meteogram. drawnPlace takes the city and
 * its grid cell from the state, and showDrawnMeteogram draws a forecast into the picture holder.
 * When the answer never changes, showDrawnMeteogram reuses a drawing kept in the point memory.
 * drawnOutcome then turns the draw result into what is shown. showDrawnMeteogram writes the holder
 * and the state, and drawnOutcome reads the holder, so it must come after the draw.
 */
#include "sources/drawnretrieval.h"

#include "base/appstate.h"
#include "base/log.h"
#include "data/hourlyforecast.h"
#include "data/placetime.h"
#include "meteogram/hourvalues.h"
#include "meteogram/meteogramdrawing.h"
#include "picture/imageex.h"

#include <QTimeZone>

namespace skyfold {

std::optional<DrawnPlace> drawnPlace(const AppState &state, const QString &sourceName)
{
    bool rowOk = false;
    bool colOk = false;
    // Both halves must parse as integers; an empty or non-numeric row or column leaves its flag
    // false and yields no place.
    const GridCell cell { state.cityRow().toInt(&rowOk), state.cityCol().toInt(&colOk) };
    if (!rowOk || !colOk) {
        debugPrintEx(QStringLiteral("-> WARNING: No grid cell for %1: row %2, col %3")
                         .arg(sourceName, state.cityRow(), state.cityCol()));
        return std::nullopt;
    }
    return DrawnPlace { state.cityName(), cell, centreOf(cell) };
}

void showDrawnMeteogram(RetrievalContext &context, const DrawnSubject &subject,
    const DrawnLook &look, PointMemory *memory)
{
    const DrawnPlace &place = subject.place;
    const QString shownName
        = look.testData ? place.cityName + QStringLiteral(" — тестовые данные") : place.cityName;
    const QTimeZone zone = zoneForPlace(place.cityName, place.centre);
    // A key exists only with both a memory and an answer that never changes; without one the
    // forecast is drawn on every call.
    std::optional<DrawnKey> drawnKey;
    if (memory && subject.answer)
        drawnKey = DrawnKey { *subject.answer, shownName, look.canvas, look.devicePixelRatio };
    std::optional<meteogram::DrawnMeteogram> drawing
        = drawnKey ? memory->drawing(*drawnKey) : std::nullopt;
    // The key holds the shown name, canvas and ratio, so a change in any of them misses the memory
    // and draws anew, then keeps the result.
    if (!drawing) {
        const meteogram::Place drawnFor { shownName, place.cell, place.centre, zone };
        drawing = meteogram::drawMeteogram(
            *subject.forecast, drawnFor, look.devicePixelRatio, look.canvas);
        if (drawnKey)
            memory->keepDrawing(*drawnKey, *drawing);
    }
    // Made anew for a kept drawing too: the summary tells of the hour now.
    context.image.setDrawnPicture(drawing->image,
        std::make_shared<const hours::HourTable>(
            hours::hourTable(*subject.forecast, *drawing, zone, context.clock() / 1000)));
    // Logical pixels, so that the log, the sizes and the mask do not depend
    // on the screen's scale.
    const QSize size = context.image.sourceSize();
    debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(size.width()).arg(size.height()));
    // The stamp is the forecast time in UTC to the hour: a run at 03:00 in a UTC+3 zone is written
    // as the date digits followed by 00.
    context.state.setForecastRunStamp(
        subject.forecastTime.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHH")));
    context.state.setImageWidth(size.width());
    context.state.setImageHeight(size.height());
}

Result<ForecastPicture> drawnOutcome(const RetrievalContext &context, const Result<void> &drawn)
{
    // A failure is reported only when the holder has no drawn picture; an earlier drawing of ours
    // is returned instead.
    if (!drawn && (!context.image.hasImage() || !context.image.isDrawn()))
        return failure(drawn.error());
    ForecastPicture picture = context.image.picture();
    // kept is true exactly when this draw failed, so the caller knows the picture is the earlier
    // one.
    picture.kept = !drawn;
    return picture;
}

} // namespace skyfold
