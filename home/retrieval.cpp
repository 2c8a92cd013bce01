// The forecast retrieval of the home page: service page, picture address,
// download, crop.
#include "home/homestate.h"

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "base/sourcechoice.h"
#include "home/servicepage.h"

#include <QPointer>

namespace skyfold {

namespace {

// Put into both the page address and the picture address for %ntype% and %lang%.
constexpr char modelCode[] = "0u";
constexpr char languageCode[] = "en";

// Thrown for a service page that cannot be read; runRetrieval catches it as a std::exception and
// shows the error view.
class RetrievalError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace

QString MyHomePageState::pageAddress() const
{
    // Each placeholder is replaced wherever it occurs, and one the template lacks is skipped; row
    // and col go in as the state holds them.
    QString address = m_endpoints.servicePageTemplate();
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    address.replace(QLatin1String("%row%"), m_state.cityRow());
    address.replace(QLatin1String("%col%"), m_state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    return address;
}

QString MyHomePageState::_makeURL()
{
    QString address = m_state.forecastUrlTemplate();
    // The clock value divided by 1000 and truncated, for example 123456 gives "123". It is stored
    // in the state before use, so each call makes a new one.
    m_state.setCacheBuster(QString::number(m_clock() / 1000));
    address.replace(QLatin1String("%ntype%"), QLatin1String(modelCode));
    // The run stamp comes from the state, where _getPage sets it just before calling this.
    address.replace(QLatin1String("%fdate%"), m_state.forecastRunStamp());
    address.replace(QLatin1String("%row%"), m_state.cityRow());
    address.replace(QLatin1String("%col%"), m_state.cityCol());
    address.replace(QLatin1String("%lang%"), QLatin1String(languageCode));
    address.replace(QLatin1String("%dummy%"), m_state.cacheBuster());
    return address;
}

QString MyHomePageState::_getMeteoJSVarS(const QString &body, const QString &name)
{
    return meteoJSVar(body, name);
}

QCoro::Task<ForecastPicture> MyHomePageState::_getPage(CancelToken *token)
{
    // After any await the object may be gone; the guard turns that case into HttpCancelled before
    // this is used again.
    QPointer<MyHomePageState> self(this);
    const QString page = pageAddress();
    debugPrintEx(QStringLiteral("-> getPage(mainpage):  ") + page);

    HttpResponse response;
    try {
        response = co_await m_http.get(QUrl(page, QUrl::StrictMode), token, maxServicePageBytes);
    } catch (const HttpCancelled &) {
        // Cancellation goes on without a log line; other HTTP errors are logged and rethrown to
        // runRetrieval.
        throw;
    } catch (const HttpError &error) {
        debugPrintEx(
            QStringLiteral("<!> Error during HTTP request: ") + QString::fromUtf8(error.what()));
        throw;
    }
    if (!self)
        throw HttpCancelled();

    // Any status but 200 skips parsing and download and returns the current picture unchanged,
    // which may be the one drawn earlier.
    if (response.status == 200) {
        const std::optional<QString> runStamp
            = readForecastRunStamp(response.body, response.contentType);
        if (!runStamp)
            throw RetrievalError("The service page is not valid text in its character set");
        m_state.setForecastRunStamp(*runStamp);
        const QString address = _makeURL();
        debugPrintEx(QStringLiteral("-> getImage(forecast):  ") + address);

        const bool downloaded = co_await m_forecastImage.loadNetworkImage(address, token);
        if (!self)
            throw HttpCancelled();
        // A picture that did not download leaves the earlier one as it was:
        // its sizes, load time and crop are those of its own retrieval.
        if (downloaded) {
            const int width = m_forecastImage.width();
            const int height = m_forecastImage.height();
            debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(width).arg(height));
            m_state.setImageWidth(width);
            m_state.setImageHeight(height);
            setLastLoadMillis(m_clock());
            // The crop is applied only when adsRemoved is set, and only to a picture that just
            // downloaded.
            if (m_state.adsRemoved())
                m_forecastImage.imageCrop(width, height);
        }
    }
    co_return m_forecastImage.picture();
}

void MyHomePageState::_forecast()
{
    m_forecastView.rebuild();
    // The earlier token is cancelled, so that retrieval's result is dropped when it arrives; the
    // shared pointer keeps the new token alive across runRetrieval's awaits.
    if (m_retrieval)
        m_retrieval->cancel();
    m_retrieval = std::make_shared<CancelToken>();
    ++m_retrievalsStarted;
    runRetrieval(m_retrieval);
}

QCoro::Task<> MyHomePageState::runRetrieval(std::shared_ptr<CancelToken> token)
{
    QPointer<MyHomePageState> self(this);
    // The source is read once at the start; a change during the run applies only to the next run.
    const bool point = m_sourceChoice.current() == ForecastSource::Point;
    try {
        ForecastPicture picture;
        if (point)
            picture = co_await _getPoint(token.get());
        else
            picture = co_await _getPage(token.get());
        // The token is checked too: a retrieval that finished after a newer one started shows
        // nothing.
        if (self && !token->isCancelled())
            m_forecastView.showPicture(picture);
    } catch (const HttpCancelled &) {
        // given up for a newer retrieval; it shows nothing
    } catch (const std::exception &) {
        if (self && !token->isCancelled())
            m_forecastView.showError();
    }
}

} // namespace skyfold
