#pragma once

#include "base/result.h"
#include "forecast/forecastpicture.h"
#include "home/retrievalcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace skyfold {

class AppState;
class CancelToken;
class HttpClient;
class ImageEx;

// One retrieval from the service's point API: the newest run (the one before
// it when that has no data), the series for the current city's cell, our
// drawing of them in the holder. It works on the parts of its owner, and
// stops once the owner is gone.
class PointRetrieval : public QObject
{
    Q_OBJECT

public:
    struct Look
    {
        qreal devicePixelRatio = 1.0;
        bool testData = false; // a demonstration on made-up data: the drawing says so
    };

    PointRetrieval(RetrievalContext context, Look look);

    // The drawn picture; after a failure the earlier one we drew, or why
    // there is none (every step's failure is logged). Throws HttpCancelled
    // when given up or when the owner has gone.
    QCoro::Task<Result<ForecastPicture>> run(CancelToken *token);

    // Whether the last run drew nothing because the point API refused (403,
    // 5xx), could not be reached or timed out, listed no run, or answered
    // without data: the failures after which auto asks MET Norway.
    bool unavailable() const { return m_unavailable; }

signals:
    // A new picture was drawn at this time.
    void loaded(qint64 millis);

private:
    QCoro::Task<Result<void>> draw(CancelToken *token);
    QCoro::Task<Result<QByteArray>> fetch(
        QString address, std::optional<QByteArray> body, CancelToken *token);

    RetrievalContext m_context;
    Look m_look;
    bool m_refused = false; // some step failed in one of the ways above
    bool m_unavailable = false;
};

} // namespace skyfold
