#pragma once

#include "base/endpoints.h"
#include "base/result.h"
#include "picture/forecastpicture.h"
#include "sources/retrievalcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace skyfold {

class AppState;
class CancelToken;
class HttpClient;
class HttpError;
class ImageEx;

// The service page's address for the state's city.
QString servicePageAddress(const Endpoints &endpoints, const AppState &state);
// The picture address from the state's forecastUrlTemplate; refreshes its
// cacheBuster from the time given.
QString forecastPictureAddress(AppState &state, qint64 nowMillis);

// One retrieval of the service's picture: the latest model run from the
// service page, the picture address, the download, sizes and load time, the
// crop. It works on the parts of its owner, and stops once the owner is gone.
class PageRetrieval : public QObject
{
    Q_OBJECT

public:
    explicit PageRetrieval(RetrievalContext context);

    // The picture the holder has afterwards (an earlier one when this
    // retrieval brought none), or why there is none. Throws HttpCancelled
    // when given up or when the owner has gone.
    QCoro::Task<Result<ForecastPicture>> run(CancelToken *token);

signals:
    // A new picture arrived at this time; emitted before it is cropped.
    void loaded(qint64 millis);

private:
    RetrievalContext m_context;
};

} // namespace skyfold
