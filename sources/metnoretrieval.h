#pragma once

#include "base/result.h"
#include "picture/forecastpicture.h"
#include "sources/pointretrieval.h"
#include "sources/retrievalcontext.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace skyfold {

class CancelToken;
class MetnoCache;

// One retrieval from MET Norway's Locationforecast 2.0 for the centre of the
// current city's grid cell, drawn as our own meteogram. It keeps to the
// service's terms: a User-Agent naming us, no request while the kept answer
// is fresh, If-Modified-Since once it is not. It works on the parts of its
// owner, and stops once the owner is gone.
class MetnoRetrieval : public QObject
{
    Q_OBJECT

public:
    // Answers are not large (about 100 KB for nine days); far more is no
    // forecast.
    static constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;

    MetnoRetrieval(RetrievalContext context, PointRetrieval::Look look, const MetnoCache &cache);

    // The drawn picture; after a failure the earlier one we drew, or why
    // there is none (every failure is logged). Throws HttpCancelled when
    // given up or when the owner has gone.
    QCoro::Task<Result<ForecastPicture>> run(CancelToken *token);
    // What the last run drew, if it drew.
    const std::optional<DrawnSubject> &drawn() const { return m_drawn; }

signals:
    // A new picture was drawn at this time.
    void loaded(qint64 millis);

private:
    QCoro::Task<Result<void>> draw(CancelToken *token);

    RetrievalContext m_context;
    PointRetrieval::Look m_look;
    const MetnoCache &m_cache;
    std::optional<DrawnSubject> m_drawn;
};

} // namespace skyfold
