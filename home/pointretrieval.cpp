/*
 * Draws a meteogram from the point API in two steps. First it fetches the list of available runs
 * and keeps those of one model; then it posts the grid-cell centre for the newest run, falling
 * back once to the run before it. Every request goes through fetch, which also records whether the
 * service refused. run turns a failed draw that met such a refusal into m_unavailable. A success
 * draws the meteogram with the look given at construction and emits loaded with the time from the
 * context's clock.
 */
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
#include "home/drawnretrieval.h"
#include "home/pageretrieval.h"

#include <QDateTime>
#include <QTimeZone>

namespace skyfold {

namespace {

constexpr char pointModel[] = "um4_60";

// The run is written as a bare number and the coordinates as quoted strings.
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
            response = co_await m_context.http.postJson(url, *body, token);
        else
            response = co_await m_context.http.get(url, token);
    } catch (const HttpCancelled &) {
        throw;
    } catch (const HttpError &error) {
        // A transport error counts as a refusal, as do 403 and any 5xx below; other statuses, such
        // as 404, fail the step without one.
        m_refused = true;
        co_return failure(loggedRequestFailure(error));
    }
    if (response.status == 403 || response.status >= 500)
        m_refused = true;
    if (response.status != 200) {
        const QString message
            = QStringLiteral("%1 answered HTTP %2").arg(address).arg(response.status);
        debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + message);
        co_return failure(message);
    }
    co_return response.body;
}

QCoro::Task<Result<ForecastPicture>> PointRetrieval::run(CancelToken *token)
{
    // Reset on each run, so unavailability reflects only this run's requests.
    m_refused = false;
    const Result<void> drawn = co_await draw(token);
    m_context.ensureOwner();
    // The source is marked unavailable only when the draw failed and some step was refused; a
    // failure with no refusal, such as no grid cell, leaves it usable.
    m_unavailable = !drawn && m_refused;
    co_return drawnOutcome(m_context, drawn);
}

QCoro::Task<Result<void>> PointRetrieval::draw(CancelToken *token)
{
    const std::optional<DrawnPlace> place
        = drawnPlace(m_context.state, QStringLiteral("the point API"));
    // Without a grid cell the draw ends before any request is made.
    if (!place)
        co_return failure(QStringLiteral("no grid cell"));
    const QString base = m_context.endpoints.pointsBase;

    const QString runsAddress = base + QStringLiteral("/meteorograms/available");
    debugPrintEx(QStringLiteral("-> getRuns(points):  ") + runsAddress);
    const Result<QByteArray> runsBody = co_await fetch(runsAddress, std::nullopt, token);
    m_context.ensureOwner();
    if (!runsBody)
        co_return failure(runsBody.error());
    const Result<QList<qint64>> runs = point::parseRuns(*runsBody, QLatin1String(pointModel));
    // An unreadable list and a list without this model's runs both count as a refusal.
    if (!runs || runs->isEmpty()) {
        m_refused = true;
        debugPrintEx(QStringLiteral("-> WARNING: No %1 run in the point API's list%2")
                         .arg(QLatin1String(pointModel),
                             runs ? QString() : QStringLiteral(": ") + runs.error()));
        co_return failure(QStringLiteral("no run"));
    }

    const QString lat = coordinateText(place->centre.lat);
    const QString lon = coordinateText(place->centre.lon);
    const QString address = base + QStringLiteral("/meteorograms/") + QLatin1String(pointModel);
    std::optional<point::PointForecast> forecast;
    qint64 run = 0;
    // The newest run may be listed before its data are there: then the run
    // before it, once.
    for (qsizetype i = runs->size() - 1; i >= 0 && i >= runs->size() - 2 && !forecast; --i) {
        run = runs->at(i);
        debugPrintEx(QStringLiteral("-> getPoint(%1):  %2, %3, %4, %5")
                         .arg(QLatin1String(pointModel), address, lat, lon, QString::number(run)));
        const Result<QByteArray> body = co_await fetch(address, requestBody(lat, lon, run), token);
        m_context.ensureOwner();
        // A failed request moves on to the earlier run; fetch has already logged it.
        if (!body)
            continue;
        Result<point::PointForecast> parsed = point::parsePointForecast(*body);
        if (!parsed) {
            debugPrintEx(QStringLiteral("-> WARNING: Unusable point API answer for run %1: %2")
                             .arg(QString::number(run), parsed.error()));
        } else if (!parsed->hasData()) {
            m_refused = true;
            debugPrintEx(QStringLiteral("-> WARNING: No data in the point API answer for run ")
                + QString::number(run));
        } else {
            forecast = std::move(*parsed);
        }
    }
    if (!forecast)
        co_return failure(QStringLiteral("no forecast"));

    // run still holds the run of the forecast used, because the loop stops right after setting it;
    // it is read as seconds since the epoch in UTC.
    showDrawnMeteogram(m_context, *place, *forecast, m_look.devicePixelRatio, m_look.testData,
        QDateTime::fromSecsSinceEpoch(run, QTimeZone::utc()));
    emit loaded(m_context.clock());
    co_return Result<void>();
}

} // namespace skyfold
