#include "home/pointretrieval.h"

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "forecast/grid.h"
#include "forecast/imageex.h"
#include "forecast/meteogramdrawing.h"
#include "forecast/placetime.h"
#include "forecast/pointforecast.h"
#include "home/pageretrieval.h"

#include <QDateTime>
#include <QTimeZone>

namespace skyfold {

namespace {

constexpr char pointModel[] = "um4_60";

QByteArray requestBody(const QString &lat, const QString &lon, qint64 run)
{
    // Written by hand: the service is sent the point first, as its own
    // clients send it.
    return QStringLiteral(R"({"point":{"lat":"%1","lon":"%2"},"date":%3})")
        .arg(lat, lon, QString::number(run))
        .toUtf8();
}

} // namespace

PointRetrieval::PointRetrieval(RetrievalContext context, Look look)
    : m_context(std::move(context))
    , m_look(look)
    , m_deadline(m_context.http.deadline())
{ }

// Every step's request: a failed request or an answer other than 200 is
// logged as the request error and ends the step.
QCoro::Task<Result<QByteArray>> PointRetrieval::fetch(
    QString address, std::optional<QByteArray> body, CancelToken *token)
{
    HttpResponse response;
    try {
        const QUrl url(address, QUrl::StrictMode);
        // Each awaited on its own: GCC 12 destroys a task chosen by ?: twice.
        if (body)
            response = co_await m_context.http.postJson(
                url, *body, token, HttpClient::maxBodyBytes, &m_deadline);
        else
            response
                = co_await m_context.http.get(url, token, HttpClient::maxBodyBytes, &m_deadline);
    } catch (const HttpCancelled &) {
        throw;
    } catch (const HttpError &error) {
        co_return failure(loggedRequestFailure(error));
    }
    if (response.status != 200)
        co_return failure(loggedRequestFailure(statusFailure(address, response.status)));
    co_return response.body;
}

QCoro::Task<Result<ForecastPicture>> PointRetrieval::run(CancelToken *token)
{
    const Result<void> drawn = co_await draw(token);
    m_context.ensureOwner();
    // After a failure an earlier picture of ours stays on screen; without
    // one (or with only a downloaded one, which may be the service's
    // advertisement) the area shows the error mark.
    if (!drawn && (!m_context.image.hasImage() || !m_context.image.isDrawn()))
        co_return failure(drawn.error());
    co_return m_context.image.picture();
}

QCoro::Task<Result<void>> PointRetrieval::draw(CancelToken *token)
{
    // The city of this retrieval, whatever the state says by the time the
    // answers come.
    const QString cityName = m_context.state.cityName();
    bool rowOk = false;
    bool colOk = false;
    const GridCell cell { m_context.state.cityRow().toInt(&rowOk),
        m_context.state.cityCol().toInt(&colOk) };
    const QString base = m_context.endpoints.pointsBase;

    if (!rowOk || !colOk) {
        debugPrintEx(QStringLiteral("-> WARNING: No grid cell for the point API: row ")
            + m_context.state.cityRow() + QStringLiteral(", col ") + m_context.state.cityCol());
        co_return failure(QStringLiteral("no grid cell"));
    }

    const QString runsAddress = base + QStringLiteral("/meteorograms/available");
    debugPrintEx(QStringLiteral("-> getRuns(points):  ") + runsAddress);
    const Result<QByteArray> runsBody = co_await fetch(runsAddress, std::nullopt, token);
    m_context.ensureOwner();
    if (!runsBody)
        co_return failure(runsBody.error());
    const Result<QList<qint64>> runs = point::parseRuns(*runsBody, QLatin1String(pointModel));
    if (!runs || runs->isEmpty()) {
        debugPrintEx(QStringLiteral("-> WARNING: No %1 run in the point API's list%2")
                         .arg(QLatin1String(pointModel),
                             runs ? QString() : QStringLiteral(": ") + runs.error()));
        co_return failure(QStringLiteral("no run"));
    }

    const GeoPoint centre = centreOf(cell);
    const QString lat = coordinateText(centre.lat);
    const QString lon = coordinateText(centre.lon);
    const QString address = base + QStringLiteral("/meteorograms/") + QLatin1String(pointModel);
    std::optional<point::PointForecast> forecast;
    qint64 run = 0;
    // The newest run may be listed before its data are there: then the run
    // before it, once. Any other failure ends the retrieval: the run before
    // would only fail the same way, after as long a wait.
    for (qsizetype i = runs->size() - 1; i >= 0 && i >= runs->size() - 2 && !forecast; --i) {
        run = runs->at(i);
        debugPrintEx(QStringLiteral("-> getPoint(%1):  %2, %3, %4, %5")
                         .arg(QLatin1String(pointModel), address, lat, lon, QString::number(run)));
        const Result<QByteArray> body = co_await fetch(address, requestBody(lat, lon, run), token);
        m_context.ensureOwner();
        if (!body)
            co_return failure(body.error());
        Result<point::PointForecast> parsed = point::parsePointForecast(*body);
        if (!parsed) {
            debugPrintEx(QStringLiteral("-> WARNING: Unusable point API answer for run %1: %2")
                             .arg(QString::number(run), parsed.error()));
            co_return failure(parsed.error());
        }
        if (!parsed->hasData()) {
            debugPrintEx(QStringLiteral("-> WARNING: No data in the point API answer for run ")
                + QString::number(run));
            continue;
        }
        for (const QString &warning : point::answerWarnings(*parsed, run, m_context.clock() / 1000))
            debugPrintEx(QStringLiteral("-> WARNING: Point API: ") + warning);
        forecast = std::move(*parsed);
    }
    if (!forecast)
        co_return failure(QStringLiteral("no data for the newest runs"));

    const QString shownName
        = m_look.testData ? cityName + QStringLiteral(" — тестовые данные") : cityName;
    const meteogram::Place place { shownName, cell, centre, zoneForPlace(cityName, centre) };
    const meteogram::DrawnMeteogram drawn
        = meteogram::drawMeteogram(*forecast, place, m_look.devicePixelRatio);
    m_context.image.setDrawnPicture(drawn.image);
    // Logical pixels, so that the log, the sizes and the mask do not depend
    // on the screen's scale.
    const QSize size = m_context.image.sourceSize();
    debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(size.width()).arg(size.height()));
    m_context.state.setForecastRunStamp(QDateTime::fromSecsSinceEpoch(run, QTimeZone::utc())
                                            .toString(QStringLiteral("yyyyMMddHH")));
    m_context.state.setImageWidth(size.width());
    m_context.state.setImageHeight(size.height());
    emit loaded(m_context.clock());
    co_return Result<void>();
}

} // namespace skyfold
