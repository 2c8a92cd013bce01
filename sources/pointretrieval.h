#pragma once

#include "base/http.h"
#include "base/result.h"
#include "picture/forecastpicture.h"
#include "sources/drawnretrieval.h"
#include "sources/retrievalcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace skyfold {

class AppState;
class CancelToken;
class HttpClient;
class ImageEx;
class PointMemory;

// One retrieval from the service's point API: the newest run (the one before
// it when that answered without data), the series for the current city's
// cell, our drawing of them in the holder, all within one deadline. It works
// on the parts of its owner, and stops once the owner is gone. What cannot
// have changed since it was last fetched or drawn (a run's answer for a
// cell, its drawing, a run list with no newer run due) comes from the memory
// without a request.
class PointRetrieval : public QObject
{
    Q_OBJECT

public:
    using Look = DrawnLook;

    // userAsked: the user asked for the forecast anew (F5), so the run list
    // is asked again whatever the memory says.
    PointRetrieval(RetrievalContext context, PointMemory &memory, Look look, bool userAsked);

    // The drawn picture; after a failure the earlier one we drew, or why
    // there is none (every step's failure is logged). Throws HttpCancelled
    // when given up or when the owner has gone.
    QCoro::Task<Result<ForecastPicture>> run(CancelToken *token);

    // Whether the last run drew nothing because the point API refused (403,
    // 5xx), could not be reached or timed out, listed no run, or answered
    // without data: the failures after which auto asks MET Norway.
    bool unavailable() const { return m_unavailable; }
    // What the last run drew, if it drew.
    const std::optional<DrawnSubject> &drawn() const { return m_drawn; }

signals:
    // A new picture was drawn at this time.
    void loaded(qint64 millis);

private:
    QCoro::Task<Result<void>> draw(CancelToken *token);
    QCoro::Task<Result<QByteArray>> fetch(
        QString address, std::optional<QByteArray> body, CancelToken *token);

    QCoro::Task<Result<QList<qint64>>> runs(CancelToken *token);

    RetrievalContext m_context;
    PointMemory &m_memory;
    Look m_look;
    bool m_userAsked = false;
    // The whole retrieval's time, the fall-back to the run before included.
    SharedDeadline m_deadline;
    bool m_refused = false; // some step failed in one of the ways above
    bool m_unavailable = false;
    std::optional<DrawnSubject> m_drawn;
};

} // namespace skyfold
