/*
 * Runs one retrieval from the point API: the run list, then the newest run's answer for the city's
 * cell, then a drawing of it through showDrawnMeteogram. Every request goes through fetch with the
 * single deadline taken at construction, so falling back to the earlier run shares that time.
 * Failures that mean the API is out of reach set m_refused, and run turns this into m_unavailable
 * only when nothing was drawn. PointMemory supplies kept answers and run lists, so a repeat visit
 * skips requests. After each await, ensureOwner throws HttpCancelled once the owner has gone.
 */
#include "sources/pointretrieval.h"

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "data/grid.h"
#include "data/placetime.h"
#include "data/pointanswer.h"
#include "meteogram/meteogramdrawing.h"
#include "picture/imageex.h"
#include "sources/drawnretrieval.h"
#include "sources/pageretrieval.h"
#include "sources/pointmemory.h"

#include <QDateTime>
#include <QTimeZone>

namespace skyfold {

namespace {

constexpr char pointModel[] = "um4_60";

// lat and lon go in as JSON strings and the run as a bare number, inserted as given by arg.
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
        // An unreachable host, a timeout or any other thrown request error counts as refused.
        m_refused = true;
        co_return failure(loggedRequestFailure(error));
    }
    // 403 and 5xx count as refused; another non-200 answer, such as 404, fails the step without
    // it.
    if (response.status == 403 || response.status >= 500)
        m_refused = true;
    if (response.status != 200)
        co_return failure(loggedRequestFailure(statusFailure(address, response.status)));
    co_return response.body;
}

QCoro::Task<Result<ForecastPicture>> PointRetrieval::run(CancelToken *token)
{
    // Both are cleared so that nothing from an earlier run of this object carries over.
    m_refused = false;
    m_drawn.reset();
    const Result<void> drawn = co_await draw(token);
    m_context.ensureOwner();
    // Example: the newest run without data sets m_refused, but if the run before draws, drawn
    // succeeds and unavailable stays false.
    m_unavailable = !drawn && m_refused;
    co_return drawnOutcome(m_context, drawn);
}

QCoro::Task<Result<void>> PointRetrieval::draw(CancelToken *token)
{
    const std::optional<DrawnPlace> place
        = drawnPlace(m_context.state, QStringLiteral("the point API"));
    // A missing cell fails without marking refused, so it never counts as the API being
    // unavailable.
    if (!place)
        co_return failure(QStringLiteral("no grid cell"));
    const QString base = m_context.endpoints.pointsBase;

    // this-> is needed because the local named runs is already in scope in its own initializer.
    const Result<QList<qint64>> runs = co_await this->runs(token);
    if (!runs)
        co_return failure(runs.error());

    const QString lat = coordinateText(place->centre.lat);
    const QString lon = coordinateText(place->centre.lon);
    const QString address = base + QStringLiteral("/meteorograms/") + QLatin1String(pointModel);
    std::shared_ptr<const hourly::Forecast> forecast;
    qint64 run = 0;
    // The newest run may be listed before its data are there: then the run
    // before it, once. Any other failure ends the retrieval: the run before
    // would only fail the same way, after as long a wait.
    for (qsizetype i = runs->size() - 1; i >= 0 && i >= runs->size() - 2 && !forecast; --i) {
        run = runs->at(i);
        const PointAnswerKey key { QLatin1String(pointModel), run, place->cell };
        // A kept answer ends the loop at once, so no older run is tried.
        if (const hourly::Forecast *kept = m_memory.answer(key)) {
            debugPrintEx(QStringLiteral("-> Point forecast kept: %1, run %2, row %3, col %4")
                             .arg(QLatin1String(pointModel), QString::number(run))
                             .arg(place->cell.row)
                             .arg(place->cell.col));
            forecast = std::make_shared<const hourly::Forecast>(*kept);
            break;
        }
        debugPrintEx(QStringLiteral("-> getPoint(%1):  %2, %3, %4, %5")
                         .arg(QLatin1String(pointModel), address, lat, lon, QString::number(run)));
        // A failed request returns at once, without trying the run before.
        const Result<QByteArray> body = co_await fetch(address, requestBody(lat, lon, run), token);
        m_context.ensureOwner();
        if (!body)
            co_return failure(body.error());
        Result<hourly::Forecast> parsed = point::parsePointForecast(*body);
        if (!parsed) {
            debugPrintEx(QStringLiteral("-> WARNING: Unusable point API answer for run %1: %2")
                             .arg(QString::number(run), parsed.error()));
            co_return failure(parsed.error());
        }
        // Marked refused and the loop moves to the run before; if that also lacks data, forecast
        // stays empty and the retrieval fails below.
        if (!parsed->hasData()) {
            m_refused = true;
            debugPrintEx(QStringLiteral("-> WARNING: No data in the point API answer for run ")
                + QString::number(run));
            continue;
        }
        // Warnings are judged against the current time in seconds.
        for (const QString &warning : point::answerWarnings(*parsed, run, m_context.clock() / 1000))
            debugPrintEx(QStringLiteral("-> WARNING: Point API: ") + warning);
        // Only answers with data are kept, so a run that answered empty is asked again next time.
        m_memory.keepAnswer(key, *parsed);
        forecast = std::make_shared<const hourly::Forecast>(std::move(*parsed));
    }
    if (!forecast)
        co_return failure(QStringLiteral("no data for the newest runs"));

    // run still holds the run of the answer used, because the loop stops as soon as forecast is
    // set.
    m_drawn = DrawnSubject { *place, std::move(forecast),
        QDateTime::fromSecsSinceEpoch(run, QTimeZone::utc()),
        PointAnswerKey { QLatin1String(pointModel), run, place->cell } };
    // Given the memory so a drawing for the same key can be reused.
    showDrawnMeteogram(m_context, *m_drawn, m_look, &m_memory);
    emit loaded(m_context.clock());
    co_return Result<void>();
}

// The model's runs, oldest first: asked of the service when a newer run can
// have been listed since the last ask (or the user asked), otherwise the
// list kept from then.
QCoro::Task<Result<QList<qint64>>> PointRetrieval::runs(CancelToken *token)
{
    const qint64 now = m_context.clock();
    // runListDue is false only while a non-empty list is kept, so the dereference and last() below
    // have a value.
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
    // An empty or unparsable list is not kept, so the next retrieval asks again.
    if (!runs || runs->isEmpty()) {
        m_refused = true;
        debugPrintEx(QStringLiteral("-> WARNING: No %1 run in the point API's list%2")
                         .arg(QLatin1String(pointModel),
                             runs ? QString() : QStringLiteral(": ") + runs.error()));
        co_return failure(QStringLiteral("no run"));
    }
    // Stored with the time of this ask, which runListDue uses to space the next one.
    m_memory.keepRuns(*runs, now);
    co_return runs;
}

} // namespace skyfold
