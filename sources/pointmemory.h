#pragma once

#include "data/grid.h"
#include "data/hourlyforecast.h"
#include "meteogram/meteogramdrawing.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace skyfold {

// One answer of the point API: a run's answer for a cell never changes, so
// this names it for good.
struct PointAnswerKey
{
    QString model;
    qint64 run = 0;
    GridCell cell;
    bool operator==(const PointAnswerKey &) const = default;
};
size_t qHash(const PointAnswerKey &key, size_t seed = 0) noexcept;

// One drawing of an answer: for a place (its name and time zone are drawn),
// on a canvas (its logical size and the buttons over it) at a screen scale.
struct DrawnKey
{
    PointAnswerKey answer;
    QString place;
    meteogram::Canvas canvas;
    qreal devicePixelRatio = 1.0;
    bool operator==(const DrawnKey &) const = default;
};
size_t qHash(const DrawnKey &key, size_t seed = 0) noexcept;

// The model's run list as last asked, and when.
struct KeptRuns
{
    QList<qint64> runs; // unix seconds, oldest first
    qint64 askedAtMillis = 0;
};

// What the drawn sources keep between rebuilds, for the whole run of the
// application: the answers, their drawings, and the run list. A return to a
// place then costs neither a request nor a drawing.
class PointMemory
{
public:
    // More than the catalogue's places, so that no favourite is ever dropped
    // (an answer is about 20 KB).
    static constexpr int answersKept = 96;
    // A drawing is 1.8 MB at 1× and four times that at 2×.
    static constexpr qsizetype drawingBytes = 64 * 1024 * 1024;
    // A new run is listed every 6 h, a few hours after its start time.
    static constexpr qint64 runSpacingSecs = 6 * 3600;
    static constexpr qint64 runListedAfterSecs = 3 * 3600;
    // However overdue a run is, the list is not asked more often than this.
    static constexpr qint64 runListRetryMillis = 10 * 60 * 1000;

    PointMemory();

    const hourly::Forecast *answer(const PointAnswerKey &key) const;
    void keepAnswer(const PointAnswerKey &key, hourly::Forecast answer);

    // With its layout, from which a view points at its hours.
    std::optional<meteogram::DrawnMeteogram> drawing(const DrawnKey &key) const;
    void keepDrawing(const DrawnKey &key, const meteogram::DrawnMeteogram &drawing);

    const std::optional<KeptRuns> &runs() const { return m_runs; }
    void keepRuns(QList<qint64> runs, qint64 askedAtMillis);
    // Whether the run list must be asked again: never asked, asked for by
    // the user (F5), or a newer run due and the last ask old enough.
    bool runListDue(qint64 nowMillis, bool userAsked) const;

private:
    QCache<PointAnswerKey, hourly::Forecast> m_answers;
    QCache<DrawnKey, meteogram::DrawnMeteogram> m_drawings;
    std::optional<KeptRuns> m_runs;
};

} // namespace skyfold
