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
#include "forecast/pointmemory.h"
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

PointRetrieval::PointRetrieval(
    RetrievalContext context, PointMemory &memory, Look look, bool userAsked)
    : m_context(std::move(context))
    , m_memory(memory)
    , m_look(look)
    , m_userAsked(userAsked)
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

    const Result<QList<qint64>> runs = co_await this->runs(token);
    if (!runs)
        co_return failure(runs.error());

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
        const PointAnswerKey key { QLatin1String(pointModel), run, cell };
        if (const point::PointForecast *kept = m_memory.answer(key)) {
            debugPrintEx(QStringLiteral("-> Point forecast kept: %1, run %2, row %3, col %4")
                             .arg(QLatin1String(pointModel), QString::number(run))
                             .arg(cell.row)
                             .arg(cell.col));
            forecast = *kept;
            break;
        }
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
        m_memory.keepAnswer(key, *parsed);
        forecast = std::move(*parsed);
    }
    if (!forecast)
        co_return failure(QStringLiteral("no data for the newest runs"));

    const QString shownName
        = m_look.testData ? cityName + QStringLiteral(" — тестовые данные") : cityName;
    // The run's answer never changes: a drawing of it for this place, size
    // and scale is drawn once.
    const DrawnKey drawnKey { { QLatin1String(pointModel), run, cell }, shownName,
        meteogram::drawnSize, m_look.devicePixelRatio };
    std::optional<QImage> image = m_memory.drawing(drawnKey);
    if (!image) {
        const meteogram::Place place { shownName, cell, centre, zoneForPlace(cityName, centre) };
        image = meteogram::drawMeteogram(*forecast, place, m_look.devicePixelRatio).image;
        m_memory.keepDrawing(drawnKey, *image);
    }
    m_context.image.setDrawnPicture(*image);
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

// The model's runs, oldest first: asked of the service when a newer run can
// have been listed since the last ask (or the user asked), otherwise the
// list kept from then.
QCoro::Task<Result<QList<qint64>>> PointRetrieval::runs(CancelToken *token)
{
    const qint64 now = m_context.clock();
    if (!m_memory.runListDue(now, m_userAsked)) {
        const KeptRuns &kept = *m_memory.runs();
        debugPrintEx(QStringLiteral("-> Runs of %1 kept from %2, newest %3")
                         .arg(QLatin1String(pointModel),
                             QDateTime::fromMSecsSinceEpoch(kept.askedAtMillis)
                                 .toString(QStringLiteral("HH:mm:ss")),
                             QString::number(kept.runs.last())));
        co_return kept.runs;
    }
    const QString address
        = m_context.endpoints.pointsBase + QStringLiteral("/meteorograms/available");
    debugPrintEx(QStringLiteral("-> getRuns(points):  ") + address);
    const Result<QByteArray> body = co_await fetch(address, std::nullopt, token);
    m_context.ensureOwner();
    if (!body)
        co_return failure(body.error());
    Result<QList<qint64>> runs = point::parseRuns(*body, QLatin1String(pointModel));
    if (!runs || runs->isEmpty()) {
        debugPrintEx(QStringLiteral("-> WARNING: No %1 run in the point API's list%2")
                         .arg(QLatin1String(pointModel),
                             runs ? QString() : QStringLiteral(": ") + runs.error()));
        co_return failure(QStringLiteral("no run"));
    }
    m_memory.keepRuns(*runs, now);
    co_return runs;
}

} // namespace skyfold
