#pragma once

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// A stand-in for the weather service and the maker's data endpoint that the
// application and its tests can run against on 127.0.0.1: the service page,
// the meteogram pictures, the point API, MET Norway, the settings document, and faults
// on demand.
namespace skyfold::fake {

class LatencyProxy;

enum class Target { Page, Picture, Settings, Points, Metno };

// Where MET Norway's Locationforecast 2.0 is served, below the base address.
inline constexpr char metnoPath[] = "/weatherapi/locationforecast/2.0";

// The two routes of the point API; some faults concern only one of them.
enum class PointRoute { Runs, Meteogram };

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

// Model runs are named as the picture's fdate: yyyyMMddHH, UTC.
std::optional<QDateTime> runFromStamp(QStringView stamp);
QString runStamp(const QDateTime &runUtc);
// The newest run of a six-hourly schedule that would be published by `now`.
QDateTime latestRun(const QDateTime &nowUtc);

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

class FakeWeatherService : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultSlowIntervalMs = 1000;
    static constexpr qint64 bigBodyBytes = 10 * 1024 * 1024;
    static constexpr int hugeSide = 20000;

    explicit FakeWeatherService(QObject *parent = nullptr);
    ~FakeWeatherService() override;

    // Listens on 127.0.0.1 only; port 0 picks a free one. Returns the port,
    // or 0 when it cannot listen. What is configured at this moment is what
    // reset() returns to.
    quint16 listen(quint16 port = 0);
    // Every answer reaches the client this much later, as from a service far
    // away; set before listen().
    void setLatency(int ms) { m_latencyMs = qMax(0, ms); }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // http://127.0.0.1:PORT
    QUrl settingsUrl() const; // baseUrl + /info.brisvane.skyfold.json
    QString metnoBase() const; // baseUrl + metnoPath

    // Fault modes. `times` > 0 makes the mode answer that many requests of
    // the target and then fall back to ok; a negative value keeps it.
    bool setMode(Target target, Mode mode, int times = -1);
    Mode mode(Target target) const { return m_modes[int(target)].mode; }
    void reset(); // modes ok, log cleared, settings as when listen() was called

    void setModelRun(const QDateTime &runUtc) { m_config.run = runUtc.toUTC(); }
    QDateTime modelRun() const { return m_config.run; }
    bool setPictureWidth(int width); // 540 or 630
    int pictureWidth() const { return m_config.width; }
    void setBuild(const QString &build) { m_config.build = build; }
    void setUpdateUrl(const QString &value) { m_config.updateUrl = value; }
    // "source" of the settings document; empty leaves the member out.
    void setSource(const QString &value) { m_config.source = value; }
    // The settings document's "url"; empty means this service's own picture
    // address template.
    void setTemplateUrl(const QString &url) { m_config.url = url; }
    QString templateUrl() const;
    void setSlowInterval(int ms) { m_config.slowIntervalMs = qMax(1, ms); }
    // How long MET Norway's answers stay fresh (Expires), from the moment
    // they are sent.
    void setMetnoExpiry(int seconds) { m_config.metnoExpirySecs = seconds; }
    // Stamps "ТЕСТОВЫЕ ДАННЫЕ" across every picture, for a demonstration
    // that must not pass for a forecast. Off by default.
    void setTestDataStamp(bool on);
    bool testDataStamp() const { return m_config.testDataStamp; }

    QList<RequestRecord> requests() const { return m_requests; }
    QList<RequestRecord> requests(Target target) const;
    void clearRequests() { m_requests.clear(); }
    QJsonArray requestsJson() const;
    QJsonObject stateJson() const;

    // The bodies an ok answer carries, for tests that compare.
    QByteArray pageBody(int row, int col) const;
    QByteArray pictureBody(int width, int row, int col, const QDateTime &runUtc);
    QByteArray settingsBody() const;
    // GET /meteorograms/available, and POST /meteorograms/um4_60 for a point
    // and a run (unix seconds) of that list.
    QByteArray runsBody() const;
    QByteArray pointBody(double lat, double lon, qint64 run) const;
    // GET .../complete?lat=..&lon=.. of MET Norway, for the current run.
    QByteArray metnoBody(double lat, double lon) const;

    // Applies the query of a control request (/_fake/set); on a bad value
    // nothing changes and the error text says why.
    bool applyControl(const QHash<QString, QString> &values, QString *error);

signals:
    void requestReceived(const skyfold::fake::RequestRecord &record);

private:
    struct Config
    {
        QDateTime run;
        int width = 540;
        QString build = QStringLiteral("1");
        QString updateUrl = QStringLiteral("false");
        QString url; // empty: our own template
        QString source; // empty: no "source" member
        int slowIntervalMs = defaultSlowIntervalMs;
        int metnoExpirySecs = 1800;
        bool testDataStamp = false;
    };
    struct ModeState
    {
        Mode mode = Mode::Ok;
        int remaining = -1;
    };

    void serve(Target target, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void servePoints(
        PointRoute route, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void serveMetno(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void control(
        const QString &action, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    Mode consumeMode(Target target);
    RequestRecord record(const QHttpServerRequest &request, const QString &target, Mode mode);

    QByteArray okBody(Target target, const QHttpServerRequest &request);
    static QByteArray contentType(Target target);

    std::unique_ptr<QHttpServer> m_server;
    std::unique_ptr<LatencyProxy> m_proxy;
    int m_latencyMs = 0;
    quint16 m_port = 0;
    Config m_config;
    Config m_initialConfig;
    ModeState m_modes[5];
    QList<RequestRecord> m_requests;
    QCache<QString, QByteArray> m_pictures;
};

} // namespace skyfold::fake
