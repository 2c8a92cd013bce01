#pragma once

#include "base/result.h"
#include "forecast/forecastpicture.h"
#include "forecast/grid.h"
#include "forecast/pointmemory.h"
#include "home/retrievalcontext.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace skyfold {

class AppState;
namespace point {
struct PointForecast;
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

// Draws the forecast into the holder at the screen's scale, logs its size
// and records it in the state with the forecast's time. With a memory, an
// answer that never changes (the key) is drawn once for a place, size and
// scale: a drawing kept there is shown as it is.
void showDrawnMeteogram(RetrievalContext &context, const DrawnPlace &place,
    const point::PointForecast &forecast, qreal devicePixelRatio, bool testData,
    const QDateTime &forecastTime, PointMemory *memory = nullptr, const PointAnswerKey &key = {});

// A retrieval's outcome: after a failure an earlier picture of ours stays on
// screen; without one (or with only a downloaded one, which may be the
// service's advertisement) the area shows the error mark.
Result<ForecastPicture> drawnOutcome(const RetrievalContext &context, const Result<void> &drawn);

} // namespace skyfold
