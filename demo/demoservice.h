#pragma once

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "demo/pointapi.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// A made-up weather service on 127.0.0.1 that serves what the real ones
// would, from synthetic weather: the service page, the meteogram pictures,
// the point API, MET Norway and the settings document. It answers every
// request as a sound service does and has no controls; --demo runs it inside
// the application, and the test fake adds its faults on top of it.
namespace skyfold::demo {

enum class Target { Page, Picture, Settings, Points, Metno };

// The two routes of the point API.
enum class PointRoute { Runs, Meteogram };

// Where MET Norway's Locationforecast 2.0 is served, below the base address.
inline constexpr char metnoPath[] = "/weatherapi/locationforecast/2.0";

// Model runs are named as the picture's fdate: yyyyMMddHH, UTC.
std::optional<QDateTime> runFromStamp(QStringView stamp);
QString runStamp(const QDateTime &runUtc);
// The newest run of a six-hourly schedule that would be published by `now`.
QDateTime latestRun(const QDateTime &nowUtc);

class DemoService : public QObject
{
    Q_OBJECT

public:
    explicit DemoService(QObject *parent = nullptr);
    ~DemoService() override;

    // Listens on 127.0.0.1 only; port 0 picks a free one. Returns the port,
    // or 0 when it cannot listen.
    virtual quint16 listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // http://127.0.0.1:PORT
    QUrl settingsUrl() const; // baseUrl + /info.brisvane.skyfold.json
    QString metnoBase() const; // baseUrl + metnoPath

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
    // How long MET Norway's answers stay fresh (Expires), from the moment
    // they are sent.
    void setMetnoExpiry(int seconds) { m_config.metnoExpirySecs = seconds; }
    // Stamps "ТЕСТОВЫЕ ДАННЫЕ" across every picture, for a demonstration
    // that must not pass for a forecast. Off by default.
    void setTestDataStamp(bool on);
    bool testDataStamp() const { return m_config.testDataStamp; }

    // The bodies a sound answer carries.
    QByteArray pageBody(int row, int col) const;
    QByteArray pictureBody(int width, int row, int col, const QDateTime &runUtc);
    QByteArray settingsBody() const;
    // GET /meteorograms/available, and POST /meteorograms/um4_60 for a point
    // and a run (unix seconds) of that list.
    QByteArray runsBody() const;
    QByteArray pointBody(double lat, double lon, qint64 run) const;
    // GET .../complete?lat=..&lon=.. of MET Norway, for the current run.
    QByteArray metnoBody(double lat, double lon) const;

protected:
    struct Config
    {
        QDateTime run;
        int width = 540;
        QString build = QStringLiteral("1");
        QString updateUrl = QStringLiteral("false");
        QString url; // empty: our own template
        QString source; // empty: no "source" member
        int metnoExpirySecs = 1800;
        bool testDataStamp = false;
    };

    // Every request of a route comes through one of these.
    virtual void serve(
        Target target, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    virtual void servePoints(
        PointRoute route, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    virtual void serveMetno(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    virtual void serveUnknown(const QHttpServerRequest &request, QHttpServerResponder &&responder);

    QHttpServer &server() { return *m_server; }
    // The responder writes headers and body apart; without this, Nagle and
    // the client's delayed acknowledgement add 40 ms to every answer.
    static void answerPromptly(QHttpServerResponder &responder);

    // The page, picture or settings document a request asks for.
    QByteArray okBody(Target target, const QHttpServerRequest &request);
    static QByteArray contentType(Target target);

    struct Answer
    {
        int status = 200; // an HTTP status
        QByteArray body;
    };
    // The point API's answer, or its refusal (405, 400) of a request it
    // cannot take. The run list may leave um4_60 out, and the meteogram of
    // the newest run and of older ones may take another shape.
    Answer pointsAnswer(PointRoute route, const QHttpServerRequest &request, bool emptyRuns = false,
        pointapi::Variant newest = pointapi::Variant::Normal,
        pointapi::Variant older = pointapi::Variant::Normal) const;

    struct MetnoPoint
    {
        double lat = 0;
        double lon = 0;
    };
    // The point of a request that keeps to MET Norway's terms; any other is
    // answered 403 here.
    std::optional<MetnoPoint> metnoPoint(
        const QHttpServerRequest &request, QHttpServerResponder &responder) const;
    // The forecast with its Expires and Last-Modified, with `status`; or 304
    // when the client's copy is current and `mayBeUnchanged`.
    void sendMetno(const QHttpServerRequest &request, MetnoPoint point,
        QHttpServerResponder &responder, int status = 200, bool mayBeUnchanged = true) const;

    Config m_config;
    quint16 m_port = 0;

private:
    std::unique_ptr<QHttpServer> m_server;
    QCache<QString, QByteArray> m_pictures;
};

} // namespace skyfold::demo
