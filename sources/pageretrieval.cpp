/*
 * Builds the service page and picture addresses from templates, and runs one retrieval of the
 * service's picture as a coroutine. run fetches the service page and stores its run stamp in the
 * state. It then builds the picture address, which also refreshes the state's cache buster, and
 * downloads into the shared image holder. Finally it records the sizes, emits loaded and crops
 * when ads are removed. After each await, ensureOwner ends the run with HttpCancelled once the
 * owner is gone. A refused page or picture falls back to the holder's earlier picture, while a
 * thrown request error or an unparsable page gives a plain failure.
 */
#include "sources/pageretrieval.h"

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "data/servicepage.h"
#include "picture/imageex.h"

#include <QDateTime>

namespace skyfold {

namespace {

constexpr char modelCode[] = "0u";
constexpr char languageCode[] = "en";

// After a failure: the earlier picture the holder keeps, marked as kept, or
// the reason when it holds none.
Result<ForecastPicture> heldPicture(const ImageEx &image, const QString &reason)
{
    // With no earlier image the reason itself becomes the failure, so the caller shows the error
    // rather than nothing.
    if (!image.hasImage())
        return failure(reason);
    ForecastPicture picture = image.picture();
    // Marks the picture as one from an earlier retrieval, not this one.
    picture.kept = true;
    return picture;
}

} // namespace

QString servicePageAddress(const Endpoints &endpoints, const AppState &state)
{
    QString address = endpoints.servicePageTemplate();
    // Each placeholder is replaced literally wherever it occurs; one the template lacks leaves the
    // address unchanged.
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    address.replace(QLatin1String("%row%"), state.cityRow());
    address.replace(QLatin1String("%col%"), state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    return address;
}

QString forecastPictureAddress(AppState &state, qint64 nowMillis)
{
    QString address = state.forecastUrlTemplate();
    // Set before the substitutions because %dummy% reads it back from the state, in whole seconds:
    // 12345678 ms gives "12345".
    state.setCacheBuster(QString::number(nowMillis / 1000));
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    // Reads the run stamp that run() stores from the service page just before, so this must be
    // called after setForecastRunStamp.
    address.replace(QLatin1String("%fdate%"), state.forecastRunStamp());
    address.replace(QLatin1String("%row%"), state.cityRow());
    address.replace(QLatin1String("%col%"), state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    address.replace(QLatin1String("%dummy%"), state.cacheBuster());
    return address;
}

PageRetrieval::PageRetrieval(RetrievalContext context)
    : m_context(std::move(context))
{ }

QCoro::Task<Result<ForecastPicture>> PageRetrieval::run(CancelToken *token)
{
    const QString page = servicePageAddress(m_context.endpoints, m_context.state);
    debugPrintEx(QStringLiteral("-> getPage(mainpage):  ") + page);

    HttpResponse response;
    try {
        // The body is capped at maxServicePageBytes; a larger page is thrown as an HttpError.
        response
            = co_await m_context.http.get(QUrl(page, QUrl::StrictMode), token, maxServicePageBytes);
    } catch (const HttpError &error) {
        co_return failure(loggedRequestFailure(error));
    }
    // The owner may have gone while awaiting; this throws HttpCancelled before any shared part is
    // touched.
    m_context.ensureOwner();

    // The earlier picture stays on screen, but the refusal is still told.
    if (response.status != 200)
        co_return heldPicture(
            m_context.image, loggedRequestFailure(statusFailure(page, response.status)));
    const Result<ServicePage> servicePage = parseServicePage(response.body, response.contentType);
    if (!servicePage)
        co_return failure(loggedRequestFailure(servicePage.error()));
    // Stored before the address is built, since forecastPictureAddress takes %fdate% from the
    // state.
    m_context.state.setForecastRunStamp(servicePage->runStamp);
    const QString address = forecastPictureAddress(m_context.state, m_context.clock());
    debugPrintEx(QStringLiteral("-> getImage(forecast):  ") + address);

    bool downloaded = false;
    try {
        // false means the server answered without a usable picture, and lastStatus holds its
        // status for the message below.
        downloaded = co_await m_context.image.loadNetworkImage(address, token);
    } catch (const HttpError &error) {
        co_return failure(loggedRequestFailure(error));
    }
    m_context.ensureOwner();
    // A picture that did not download leaves the earlier one as it was: its
    // sizes, load time and crop are those of its own retrieval.
    if (!downloaded) {
        co_return heldPicture(m_context.image,
            loggedRequestFailure(statusFailure(address, m_context.image.lastStatus())));
    }
    const int width = m_context.image.width();
    const int height = m_context.image.height();
    debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(width).arg(height));
    // The state gets the uncropped sizes, read before imageCrop can change the holder.
    m_context.state.setImageWidth(width);
    m_context.state.setImageHeight(height);
    // Emitted with the clock's time after the sizes are stored but before cropping, so listeners
    // see the fresh download even if the crop then fails.
    emit loaded(m_context.clock());
    // Cropping only applies when the user removed ads and the holder has an image; a crop error is
    // a plain failure without the held picture.
    if (m_context.state.adsRemoved() && m_context.image.hasImage()) {
        if (const Result<void> cropped = m_context.image.imageCrop(width, height); !cropped)
            co_return failure(cropped.error());
    }
    // A download that reported success can still leave no image, for example a 0x0 one.
    if (!m_context.image.hasImage())
        co_return failure(QStringLiteral("The forecast picture could not be had"));
    co_return m_context.image.picture();
}

} // namespace skyfold
