/*
 * Fetches the MET Norway forecast for the centre of the current city's cell and draws it as a
 * meteogram. draw first looks in the cache. A kept answer that parses is used without a request
 * while its expiry lies ahead; once stale, it is held back for a 304. A request sends the
 * User-Agent and, when known, If-Modified-Since, and the new headers and body are stored back in
 * the cache. run clears the last subject, awaits draw, checks the owner and turns the result into
 * the picture or the earlier one.
 */
#include "sources/metnoretrieval.h"

#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "data/metnoanswer.h"
#include "sources/drawnretrieval.h"
#include "sources/metnocache.h"

#include <QTimeZone>

#include <numeric>

namespace skyfold {

MetnoRetrieval::MetnoRetrieval(
    RetrievalContext context, PointRetrieval::Look look, const MetnoCache &cache)
    : m_context(std::move(context))
    , m_look(look)
    , m_cache(cache)
{ }

QCoro::Task<Result<ForecastPicture>> MetnoRetrieval::run(CancelToken *token)
{
    // Cleared first so that drawn() reports nothing for a run that fails.
    m_drawn.reset();
    const Result<void> drawn = co_await draw(token);
    // Checked again after the await, before drawnOutcome reads the picture holder.
    m_context.ensureOwner();
    co_return drawnOutcome(m_context, drawn);
}

QCoro::Task<Result<void>> MetnoRetrieval::draw(CancelToken *token)
{
    const std::optional<DrawnPlace> place
        = drawnPlace(m_context.state, QStringLiteral("MET Norway"));
    if (!place)
        co_return failure(QStringLiteral("no grid cell"));
    // The service refuses coordinates with more than 4 decimals.
    const QString lat = coordinateText(place->centre.lat);
    const QString lon = coordinateText(place->centre.lon);
    const QString address
        = m_context.endpoints.metnoBase + QStringLiteral("/complete?lat=%1&lon=%2").arg(lat, lon);
    // The clock gives milliseconds since the epoch; taking the time once keeps the freshness test
    // and the fallback stamp in agreement.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_context.clock(), QTimeZone::utc());

    std::optional<MetnoCache::Entry> kept = m_cache.load(lat, lon);
    std::optional<hourly::Forecast> forecast;
    if (kept) {
        Result<hourly::Forecast> parsed = metno::parseForecast(kept->body);
        // A kept body that no longer parses is deleted and forgotten, so the request below goes
        // out without If-Modified-Since.
        if (!parsed) {
            debugPrintEx(QStringLiteral("-> WARNING: Discarding the kept MET Norway answer: ")
                + parsed.error());
            m_cache.remove(lat, lon);
            kept.reset();
        } else if (kept->expires.isValid() && now < kept->expires) {
            debugPrintEx(QStringLiteral("-> getForecast(metno): kept answer, fresh until %1:  %2")
                             .arg(kept->expires.toString(Qt::ISODate), address));
            forecast = std::move(*parsed);
        } else {
            forecast = std::move(*parsed); // drawn should the service answer 304
        }
    }

    // The freshness test negated: a request goes out when nothing is kept, the expiry is invalid,
    // or it has passed.
    if (!kept || !kept->expires.isValid() || now >= kept->expires) {
        debugPrintEx(QStringLiteral("-> getForecast(metno):  ") + address);
        HttpHeaders headers { { "User-Agent", Endpoints::metnoUserAgent() } };
        // The kept Last-Modified is sent back exactly as stored.
        if (kept && !kept->lastModified.isEmpty())
            headers.append({ "If-Modified-Since", kept->lastModified });
        HttpResponse response;
        // Cancellation is rethrown to the caller; any other HTTP error becomes a logged failure.
        try {
            response = co_await m_context.http.getWithHeaders(
                QUrl(address, QUrl::StrictMode), headers, token, maxAnswerBytes);
        } catch (const HttpCancelled &) {
            throw;
        } catch (const HttpError &error) {
            co_return failure(loggedRequestFailure(error));
        }
        // The owner may have gone while the request was pending.
        m_context.ensureOwner();

        MetnoCache::Entry entry;
        // The expiry always comes from this response, even for a 304, so a not-modified answer
        // refreshes the kept answer's freshness.
        entry.expires = parseHttpDate(response.header("Expires"));
        entry.lastModified = response.header("Last-Modified");
        // A 304 counts only when an answer is kept; without one it falls to the error branch
        // below.
        if (response.status == 304 && kept) {
            debugPrintEx(QStringLiteral("-> getForecast(metno): not modified, the kept answer"));
            entry.body = kept->body;
            // Keeps the earlier Last-Modified when the 304 carries none, so the next request can
            // still be conditional.
            if (entry.lastModified.isEmpty())
                entry.lastModified = kept->lastModified;
        } else if (response.status == 200 || response.status == 203) {
            if (response.status == 203)
                debugPrintEx(QStringLiteral("-> WARNING: MET Norway answered HTTP 203: this "
                                            "product is deprecated and will be withdrawn: ")
                    + address);
            Result<hourly::Forecast> parsed = metno::parseForecast(response.body);
            // An unusable new body fails without touching the cache, leaving any kept answer on
            // disk.
            if (!parsed) {
                debugPrintEx(
                    QStringLiteral("-> WARNING: Unusable MET Norway answer: ") + parsed.error());
                co_return failure(parsed.error());
            }
            forecast = std::move(*parsed);
            entry.body = response.body;
        } else {
            const QString message
                = QStringLiteral("%1 answered HTTP %2").arg(address).arg(response.status);
            debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + message);
            co_return failure(message);
        }
        // The result of store is not checked; the picture is drawn either way.
        m_cache.store(lat, lon, entry);
    }

    // forecast is set on every path that reaches here: from a fresh kept answer, from the kept
    // answer after a 304, or from the new body. The per-field counts of left-out values are
    // summed.
    if (const int dropped = std::accumulate(forecast->dropped.begin(), forecast->dropped.end(), 0);
        dropped > 0)
        debugPrintEx(QStringLiteral("-> WARNING: MET Norway: %1 values outside their possible "
                                    "ranges are left out")
                         .arg(dropped));
    // The attribution's update time, or now when there is none or it is invalid, becomes the
    // subject's forecast time.
    const QDateTime updated = forecast->attribution ? forecast->attribution->updatedAt : now;
    // No answer key and no memory are passed, so this forecast is drawn anew on each run.
    m_drawn = DrawnSubject { *place, std::make_shared<const hourly::Forecast>(std::move(*forecast)),
        updated.isValid() ? updated : now, std::nullopt };
    showDrawnMeteogram(m_context, *m_drawn, m_look);
    // Emitted only after a successful draw, with the clock's milliseconds.
    emit loaded(m_context.clock());
    co_return Result<void>();
}

} // namespace skyfold
