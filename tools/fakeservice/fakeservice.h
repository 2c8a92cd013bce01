#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "demo/demoservice.h"

// The demonstration's service with faults on demand, for tests and tools:
// fault modes per resource, the /_fake/ control routes and a log of the
// requests it received.
namespace skyfold::fake {

class LatencyProxy;

using demo::latestRun;
using demo::metnoPath;
using demo::PointRoute;
using demo::runFromStamp;
using demo::runStamp;
using demo::Target;

enum class Mode {
    Ok,
    NotFound, // 404
    Unavailable, // 503
    Html, // 200 with an HTML page instead of what was asked for
    Garbage, // 200 with bytes in no known format
    Truncated, // Content-Length declared, half the body sent, connection closed
    Hang, // the request is read and never answered
    Redirect, // 302 to the same resource, which is then served without the fault
    RedirectLoop, // 302 to the same address, every time
    Slow, // the body trickles, one byte per slow interval
    Empty, // 200 with no body
    Huge, // picture: a valid PNG header announcing 20000x20000 pixels
    Big, // a 10 MiB body (page, settings document, or a valid PNG)
    Charset, // page: declared and encoded as windows-1251
    BadCharset, // page, settings: declared UTF-8 but holding invalid byte sequences
    NotJson, // settings: 200 with text that is no JSON at all
    JsonArray, // settings: 200 with valid JSON that is not an object
    UpdateUrlBool, // settings: "update_url" is the JSON value true
    Abroad, // points: 502, as the service answers outside Poland
    ServerError, // points, metno: 500
    EmptyRuns, // points: the run list has no um4_60 run
    NewestEmpty, // points: the newest run's meteogram has every series null
    NullSeries, // points: the series a global model lacks are null
    FillValues, // points: many more cloud and visibility fill values
    NanTokens, // points: bare nan tokens in some arrays, which is not JSON
    GzipBomb, // 200, Content-Encoding gzip, a small body that inflates without end
    UnknownCharset, // page: the normal page under a charset label no decoder knows
    PermanentRedirectLoop, // 308 to the same address, every time
    RedirectWithoutLocation, // 302 with no Location header
    Forbidden, // metno: 403, as for a client that broke the terms
    Throttled, // metno: 429
    Deprecated, // metno: 203, the answer of a product about to be withdrawn
};

QString targetName(Target target);
QString modeName(Mode mode);
std::optional<Mode> modeFromName(QStringView name);
// Whether the mode makes sense for the target; the setters refuse the others.
bool modeApplies(Target target, Mode mode);
// Whether a point API mode changes the answers of that route; the other
// route answers ok and leaves the mode's count alone.
bool modeConcerns(Mode mode, PointRoute route);
QList<Mode> allModes();

struct RequestRecord
{
    QDateTime time; // UTC
    QByteArray method;
    QString path;
    QString query; // as received, without "?"
    QString target; // "page", "picture", "settings", "points" or "other"
    QString mode; // the mode that answered it
    QByteArray body; // what a POST sent, as the client wrote it
    QByteArray userAgent;
    QByteArray ifModifiedSince;
    QJsonObject toJson() const;
};

class FakeWeatherService : public demo::DemoService
{
    Q_OBJECT

public:
    static constexpr int defaultSlowIntervalMs = 1000;
    static constexpr qint64 bigBodyBytes = 10 * 1024 * 1024;
    static constexpr int hugeSide = 20000;
    // The log keeps the most recent requests only, so that a service left
    // running does not grow without end.
    static constexpr int defaultRequestLogLimit = 4096;

    explicit FakeWeatherService(QObject *parent = nullptr);
    ~FakeWeatherService() override;

    // What is configured at this moment is what reset() returns to.
    quint16 listen(quint16 port = 0) override;
    // Every answer reaches the client this much later, as from a service far
    // away; set before listen().
    void setLatency(int ms) { m_latencyMs = qMax(0, ms); }

    // Fault modes. `times` > 0 makes the mode answer that many requests of
    // the target and then fall back to ok; a negative value keeps it.
    bool setMode(Target target, Mode mode, int times = -1);
    Mode mode(Target target) const { return m_modes[int(target)].mode; }
    void reset(); // modes ok, log cleared, settings as when listen() was called

    void setSlowInterval(int ms) { m_slowIntervalMs = qMax(1, ms); }

    QList<RequestRecord> requests() const { return m_requests; }
    QList<RequestRecord> requests(Target target) const;
    void clearRequests() { m_requests.clear(); }
    void setRequestLogLimit(int records);
    QJsonArray requestsJson() const;
    QJsonObject stateJson() const;

    // Applies the query of a control request (/_fake/set); on a bad value
    // nothing changes and the error text says why.
    bool applyControl(const QHash<QString, QString> &values, QString *error);

signals:
    void requestReceived(const skyfold::fake::RequestRecord &record);

protected:
    void serve(Target target, const QHttpServerRequest &request,
        QHttpServerResponder &&responder) override;
    void servePoints(PointRoute route, const QHttpServerRequest &request,
        QHttpServerResponder &&responder) override;
    void serveMetno(const QHttpServerRequest &request, QHttpServerResponder &&responder) override;
    void serveUnknown(const QHttpServerRequest &request, QHttpServerResponder &&responder) override;

private:
    struct ModeState
    {
        Mode mode = Mode::Ok;
        int remaining = -1;
    };

    void control(
        const QString &action, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    Mode consumeMode(Target target);
    RequestRecord record(const QHttpServerRequest &request, const QString &target, Mode mode);

    std::unique_ptr<LatencyProxy> m_proxy;
    int m_latencyMs = 0;
    int m_slowIntervalMs = defaultSlowIntervalMs;
    Config m_initialConfig;
    int m_initialSlowIntervalMs = defaultSlowIntervalMs;
    ModeState m_modes[5];
    QList<RequestRecord> m_requests;
    int m_requestLogLimit = defaultRequestLogLimit;
};

} // namespace skyfold::fake
