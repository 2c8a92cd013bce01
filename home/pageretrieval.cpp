/*
 * Fetches the forecast picture in two requests: first the service page for the current city, whose
 * parsed run stamp is stored in the app state, then the picture at an address built from that
 * stamp. Both addresses are filled from templates by placeholder replacement. Cancellation passes
 * through as HttpCancelled, other request errors become failure results, and when a step brings
 * nothing new, the picture the image already holds is returned if there is one. After each awaited
 * request the owner is checked, and a cleared owner ends the run as cancelled.
 */
#include "home/pageretrieval.h"

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "forecast/imageex.h"
#include "home/servicepage.h"

#include <QDateTime>

namespace skyfold {

namespace {

constexpr char modelCode[] = "0u";
constexpr char languageCode[] = "en";

// The holder's picture, or the reason given when it holds none.
Result<ForecastPicture> heldPicture(const ImageEx &image, const QString &reason)
{
    if (!image.hasImage())
        return failure(reason);
    return image.picture();
}

} // namespace

QString servicePageAddress(const Endpoints &endpoints, const AppState &state)
{
    // Each placeholder is replaced wherever it occurs; one the template lacks is simply not found.
    QString address = endpoints.servicePageTemplate();
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    address.replace(QLatin1String("%row%"), state.cityRow());
    address.replace(QLatin1String("%col%"), state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    return address;
}

QString forecastPictureAddress(AppState &state, qint64 nowMillis)
{
    QString address = state.forecastUrlTemplate();
    // The cache buster is whole seconds, set before it is substituted below: 12345678 ms gives
    // "12345", so two builds within the same second share it.
    state.setCacheBuster(QString::number(nowMillis / 1000));
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    address.replace(QLatin1String("%fdate%"), state.forecastRunStamp());
    address.replace(QLatin1String("%row%"), state.cityRow());
    address.replace(QLatin1String("%col%"), state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    address.replace(QLatin1String("%dummy%"), state.cacheBuster());
    return address;
}

QString loggedRequestFailure(const HttpError &error)
{
    // The reason is logged and also returned, so the caller's failure carries the same text.
    const QString reason = QString::fromUtf8(error.what());
    debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + reason);
    return reason;
}

PageRetrieval::PageRetrieval(QObject &owner, const Endpoints &endpoints, AppState &state,
    HttpClient &http, ImageEx &image, Clock clock)
    : m_owner(&owner)
    , m_endpoints(endpoints)
    , m_state(state)
    , m_http(http)
    , m_image(image)
    , m_clock(std::move(clock))
{ }

void PageRetrieval::ensureOwner() const
{
    // Throwing HttpCancelled here lets a run whose owner is gone leave the same way as a cancelled
    // request.
    if (!m_owner)
        throw HttpCancelled();
}

qint64 PageRetrieval::now() const
{
    // A given clock replaces wall-clock time.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<Result<ForecastPicture>> PageRetrieval::run(CancelToken *token)
{
    const QString page = servicePageAddress(m_endpoints, m_state);
    debugPrintEx(QStringLiteral("-> getPage(mainpage):  ") + page);

    HttpResponse response;
    try {
        response = co_await m_http.get(QUrl(page, QUrl::StrictMode), token, maxServicePageBytes);
    } catch (const HttpCancelled &) {
        // Rethrown rather than turned into a failure, so a given-up run stays distinct from a
        // failed one.
        throw;
    } catch (const HttpError &error) {
        co_return failure(loggedRequestFailure(error));
    }
    ensureOwner();

    // A non-200 page is not fatal while an earlier picture is held: that picture is the result.
    if (response.status != 200) {
        co_return heldPicture(m_image,
            QStringLiteral("The service page answered HTTP %1 and no earlier picture is held")
                .arg(response.status));
    }
    const Result<ServicePage> servicePage = parseServicePage(response.body, response.contentType);
    // An unparseable page fails outright, even when a picture is held, unlike the status check
    // above.
    if (!servicePage)
        co_return failure(servicePage.error());
    // The stamp must be stored first, because forecastPictureAddress reads it from the state.
    m_state.setForecastRunStamp(servicePage->runStamp);
    const QString address = forecastPictureAddress(m_state, now());
    debugPrintEx(QStringLiteral("-> getImage(forecast):  ") + address);

    bool downloaded = false;
    try {
        downloaded = co_await m_image.loadNetworkImage(address, token);
    } catch (const HttpCancelled &) {
        throw;
    } catch (const HttpError &error) {
        co_return failure(QString::fromUtf8(error.what()));
    }
    ensureOwner();
    // A picture that did not download leaves the earlier one as it was: its
    // sizes, load time and crop are those of its own retrieval.
    if (downloaded) {
        const int width = m_image.width();
        const int height = m_image.height();
        debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(width).arg(height));
        m_state.setImageWidth(width);
        m_state.setImageHeight(height);
        emit loaded(now());
        // loaded has already been emitted at this point, so a crop failure still counts as a load.
        if (m_state.adsRemoved() && m_image.hasImage()) {
            if (const Result<void> cropped = m_image.imageCrop(width, height); !cropped)
                co_return failure(cropped.error());
        }
    }
    // Also reached when nothing downloaded; the earlier picture, if any, is then the result.
    co_return heldPicture(m_image, QStringLiteral("The forecast picture could not be had"));
}

} // namespace skyfold
