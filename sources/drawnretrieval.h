#pragma once

#include "base/result.h"
#include "data/grid.h"
#include "meteogram/meteogramdrawing.h"
#include "picture/forecastpicture.h"
#include "sources/pointmemory.h"
#include "sources/retrievalcontext.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace skyfold {

class AppState;
namespace hourly {
struct Forecast;
}

// What the retrievals that draw their own meteogram share.

// The city a retrieval is for, whatever the state says by the time the
// answers come.
struct DrawnPlace
{
    QString cityName;
    GridCell cell;
    GeoPoint centre;
};

// The state's city and the centre of its cell; none, logged as a warning
// that names the source, when the cell is not a number.
std::optional<DrawnPlace> drawnPlace(const AppState &state, const QString &sourceName);

// What a drawing is made from: kept with the picture on screen, so that a
// new canvas or scale draws it again without a request.
struct DrawnSubject
{
    DrawnPlace place;
    std::shared_ptr<const hourly::Forecast> forecast;
    QDateTime forecastTime; // the run, or when the source updated it
    // An answer that never changes: its drawings are kept in the memory.
    std::optional<PointAnswerKey> answer;
};

// How the drawings are made: for the forecast area's canvas, at the
// screen's scale.
struct DrawnLook
{
    qreal devicePixelRatio = 1.0;
    bool testData = false; // a demonstration on made-up data: the drawing says so
    meteogram::Canvas canvas;
    bool operator==(const DrawnLook &) const = default;
};

// Draws the forecast into the holder, logs its size and records it in the
// state with the forecast's time. With a memory, an answer that never
// changes is drawn once for a place, canvas and scale: a drawing kept there
// is shown as it is.
void showDrawnMeteogram(RetrievalContext &context, const DrawnSubject &subject,
    const DrawnLook &look, PointMemory *memory = nullptr);

// A retrieval's outcome: after a failure an earlier picture of ours stays on
// screen; without one (or with only a downloaded one, which may be the
// service's advertisement) the area shows the error mark.
Result<ForecastPicture> drawnOutcome(const RetrievalContext &context, const Result<void> &drawn);

} // namespace skyfold
