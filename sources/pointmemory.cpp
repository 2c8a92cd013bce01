/*
 * Hashes the two cache keys and keeps the point answers, their drawings and the run list in
 * process-wide memory. Answers are bounded by count and drawings by image bytes, each in a QCache.
 * runListDue decides from the kept list and its ask time whether the service must be asked again.
 */
#include "sources/pointmemory.h"

#include <QHashFunctions>

namespace skyfold {

size_t qHash(const PointAnswerKey &key, size_t seed) noexcept
{
    // Covers every field that operator== compares, so equal keys hash alike.
    return qHashMulti(seed, key.model, key.run, key.cell.row, key.cell.col);
}

size_t qHash(const DrawnKey &key, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, key.answer, key.place, key.canvas.size.width(),
        key.canvas.size.height(), qRound(key.devicePixelRatio * 1000));
    for (const QRect &r : key.canvas.covered)
        h = qHashMulti(h, r.x(), r.y(), r.width(), r.height());
    return h;
}

PointMemory::PointMemory()
    : m_answers(answersKept)
    , m_drawings(drawingBytes)
{ }

const hourly::Forecast *PointMemory::answer(const PointAnswerKey &key) const
{
    // The pointer belongs to the cache; a later keepAnswer may evict it, so callers copy what they
    // need.
    return m_answers.object(key);
}

void PointMemory::keepAnswer(const PointAnswerKey &key, hourly::Forecast answer)
{
    m_answers.insert(key, new hourly::Forecast(std::move(answer)));
}

std::optional<meteogram::DrawnMeteogram> PointMemory::drawing(const DrawnKey &key) const
{
    // Copied out so that a later keepDrawing evicting the entry cannot affect the caller.
    if (const meteogram::DrawnMeteogram *drawing = m_drawings.object(key))
        return *drawing;
    return std::nullopt;
}

void PointMemory::keepDrawing(const DrawnKey &key, const meteogram::DrawnMeteogram &drawing)
{
    // A drawing larger than the whole budget is not kept (QCache drops it).
    m_drawings.insert(key, new meteogram::DrawnMeteogram(drawing), drawing.image.sizeInBytes());
}

void PointMemory::keepRuns(QList<qint64> runs, qint64 askedAtMillis)
{
    m_runs = KeptRuns { std::move(runs), askedAtMillis };
}

bool PointMemory::runListDue(qint64 nowMillis, bool userAsked) const
{
    // Example: with a last run at 0 s, the next is expected at (0 + 21600 + 10800) × 1000 =
    // 32400000 ms, and it is due from then if the last ask was at least 600000 ms earlier.
    if (userAsked || !m_runs || m_runs->runs.isEmpty())
        return true;
    const qint64 nextListedMillis
        = (m_runs->runs.last() + runSpacingSecs + runListedAfterSecs) * 1000;
    // A clock set back below the last ask counts as due too.
    return nowMillis >= nextListedMillis
        && (nowMillis - m_runs->askedAtMillis >= runListRetryMillis
            || nowMillis < m_runs->askedAtMillis);
}

} // namespace skyfold
