/*
 * Runs a local HTTP server that answers like the real weather services, building every body from
 * the shared settings in m_config: the model run, picture width, settings-document members, MET
 * Norway expiry and the test-data stamp. Each route's handler calls one of the virtual serve
 * methods, which first turn on low delay and then write a body with its content type. Page and
 * picture bodies are built by okBody from the query. Pictures are painted from a synthesized
 * forecast and kept in a cache keyed by width, row, column, run stamp and stamp flag. The point
 * API and MET Norway routes check the request themselves and may answer 400, 403, 405 or 304
 * instead.
 */
#include "demo/demoservice.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrlQuery>

#include <cmath>

#include "base/http.h"
#include "demo/meteogrampainter.h"
#include "demo/metnoapi.h"
#include "demo/weather.h"

namespace skyfold::demo {

namespace {

using Status = QHttpServerResponder::StatusCode;

// The %name% placeholders are left in the text; templateUrl puts this path after the base address
// when no other template is set.
QString pictureTemplatePath()
{
    return QStringLiteral(
        "/um/metco/"
        "mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%&col=%col%&lang=%lang%&dummy=%dummy%");
}

// A missing or non-numeric item gives 0, because toInt returns 0 when it fails.
int intItem(const QUrlQuery &q, const char *key)
{
    return q.queryItemValue(QLatin1String(key)).toInt();
}

// Across the header band and diagonally over the panels, so that neither the
// cropped nor the whole picture can be taken for a forecast.
void stampTestData(QImage &img)
{
    const QString text = QStringLiteral("ТЕСТОВЫЕ ДАННЫЕ");
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor(0xEF, 0x53, 0x50));
    // The band's own lines are on its left.
    p.drawText(QRect(img.width() / 2, 10, img.width() / 2 - 12, 28),
        Qt::AlignRight | Qt::AlignVCenter, text);
    // The diagonal text scales with the picture: a 540-pixel-wide image gets a 41-pixel font (540
    // / 13, truncated).
    font.setPixelSize(img.width() / 13);
    p.setFont(font);
    p.setPen(QColor(0xC6, 0x28, 0x28, 110));
    const QRect body(
        0, meteogram::headerHeight, img.width(), img.height() - meteogram::headerHeight);
    // Rotating about the centre of the panels below the header keeps the diagonal over the data
    // rather than the header band.
    p.translate(body.center());
    p.rotate(-35);
    // The box is centred on the rotated origin and is twice the image height wide, so the centred
    // text has room along the whole diagonal.
    p.drawText(QRect(-img.height(), -img.width() / 8, 2 * img.height(), img.width() / 4),
        Qt::AlignCenter, text);
}

// At most 4 decimals, as the service takes coordinates.
std::optional<double> metnoCoordinate(const QString &text, double limit)
{
    // One to three integer digits and at most four decimals, with an optional minus sign;
    // "52.2297" passes, while "52.22975", "+52" and "5e1" fail the pattern. The limit then
    // rejects, for example, a latitude of 100.
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,3}(\\.\\d{1,4})?$"));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!form.match(text).hasMatch() || !ok || std::abs(v) > limit)
        return std::nullopt;
    return v;
}

// An application that names itself, its version and a contact, as the
// terms ask; a library's default is refused.
bool identifies(const QByteArray &userAgent)
{
    // The value needs a product/version slash and a contact, either '@' or "http". Anything that
    // starts with "Mozilla/" fails, and so does a bare name/version with neither kind of contact.
    return userAgent.contains('/') && !userAgent.startsWith("Mozilla/")
        && (userAgent.contains('@') || userAgent.contains("http"));
}

} // namespace

std::optional<QDateTime> runFromStamp(QStringView stamp)
{
    // Exactly ten digits, yyyyMMddHH. QDate rejects impossible dates such as month 13, and the
    // hour check rejects "24".
    if (stamp.size() != 10)
        return std::nullopt;
    for (QChar c : stamp) {
        if (!c.isDigit())
            return std::nullopt;
    }
    const QDate date = QDate::fromString(stamp.left(8).toString(), QStringLiteral("yyyyMMdd"));
    const int hour = stamp.mid(8).toInt();
    if (!date.isValid() || hour > 23)
        return std::nullopt;
    return QDateTime(date, QTime(hour, 0), QTimeZone::utc());
}

QString runStamp(const QDateTime &runUtc)
{
    // Converting to UTC first means a local-time value gives the same stamp as its UTC equivalent.
    return runUtc.toUTC().toString(QStringLiteral("yyyyMMddHH"));
}

QDateTime latestRun(const QDateTime &nowUtc)
{
    // The model needs some hours after its start time before it is out.
    const QDateTime ready = nowUtc.toUTC().addSecs(-5 * 3600);
    // The hour is rounded down to a multiple of six after going back five hours. At 04:30 UTC,
    // ready is 23:30 the day before, so the run is 18 UTC of that day. At 11:00, ready is 06:00,
    // so the run is 06 UTC.
    return QDateTime(ready.date(), QTime(ready.time().hour() / 6 * 6, 0), QTimeZone::utc());
}

// The picture cache holds up to 64 pictures, since each is inserted at QCache's default cost of
// one.
DemoService::DemoService(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
    , m_pictures(64)
{
    // The service starts on the newest published run; setModelRun replaces it.
    m_config.run = latestRun(QDateTime::currentDateTimeUtc());

    // serveAs binds a Target into a handler, so that the page, picture and settings routes all
    // pass through the virtual serve, which a subclass can override.
    auto serveAs = [this](Target target) {
        return [this, target](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
            serve(target, req, std::move(resp));
        };
    };
    m_server->route(QStringLiteral("/um/php/meteorogram_map_um.php"), serveAs(Target::Page));
    m_server->route(QStringLiteral("/um/metco/mgram_pict.php"), serveAs(Target::Picture));
    m_server->route(QStringLiteral("/meteorograms/available"),
        [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
            servePoints(PointRoute::Runs, req, std::move(resp));
        });
    m_server->route(QStringLiteral("/meteorograms/um4_60"),
        [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
            servePoints(PointRoute::Meteogram, req, std::move(resp));
        });
    // MET Norway's forecast is answered only at metnoPath followed by "/complete".
    m_server->route(QLatin1String(metnoPath) + QStringLiteral("/complete"),
        [this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
            serveMetno(req, std::move(resp));
        });
    // The settings document is served at any address that ends in its name,
    // so that a data endpoint with a path prefix can be imitated too.
    m_server->setMissingHandler([this](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
        // Any path that is neither this suffix nor a route above gets the 404 page from
        // serveUnknown.
        if (req.url().path().endsWith(QLatin1String("info.brisvane.skyfold.json")))
            serve(Target::Settings, req, std::move(resp));
        else
            serveUnknown(req, std::move(resp));
    });
}

DemoService::~DemoService() = default;

quint16 DemoService::listen(quint16 port)
{
    // The port is kept because baseUrl builds every address from it; before listen it is 0.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl DemoService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString DemoService::metnoBase() const
{
    return baseUrl().toString() + QLatin1String(metnoPath);
}

QUrl DemoService::settingsUrl() const
{
    return QUrl(baseUrl().toString() + QStringLiteral("/info.brisvane.skyfold.json"));
}

bool DemoService::setPictureWidth(int width)
{
    // An unsupported width leaves the configured width as it was.
    if (!meteogram::Layout::isSupportedWidth(width))
        return false;
    m_config.width = width;
    return true;
}

QString DemoService::templateUrl() const
{
    return m_config.url.isEmpty() ? baseUrl().toString() + pictureTemplatePath() : m_config.url;
}

void DemoService::setTestDataStamp(bool on)
{
    m_config.testDataStamp = on;
    // Cached pictures made with the other stamp setting are dropped; their keys differ anyway,
    // through the last key part.
    m_pictures.clear();
}

QByteArray DemoService::pageBody(int row, int col) const
{
    const QDateTime run = m_config.run;
    const QDate d = run.date();
    const int h = run.time().hour();
    // Both forms as the service writes them: bare numbers first, then the
    // zero-padded texts in quotes.
    const QString script = QStringLiteral(
        "<script language='JavaScript'>var UM_YYYY=%1;var UM_MM=%2;var UM_DD=%3;var UM_ST=%4;"
        "var UM_LEN=120;var UM_SYYYY=\"%5\";var UM_SMM=\"%6\";var UM_SDD=\"%7\";var UM_SST=\"%8\";"
        "var FLength=\"120\";</script>")
                               .arg(d.year())
                               .arg(d.month())
                               .arg(d.day())
                               .arg(h)
                               .arg(d.year(), 4, 10, QLatin1Char('0'))
                               .arg(d.month(), 2, 10, QLatin1Char('0'))
                               .arg(d.day(), 2, 10, QLatin1Char('0'))
                               .arg(h, 2, 10, QLatin1Char('0'));
    // QString::arg replaces every occurrence of the lowest-numbered placeholder, so row and column
    // fill both the text and the image address. The Polish letters need ISO-8859-2, the set named
    // in both the meta tag and contentType(Target::Page).
    const QString html = QStringLiteral(
        "\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">\n"
        "<title>Meteorogram - model UM 4 km</title>\n"
        "<script language='JavaScript'>var min_y=17;var max_y=598;var min_x=17;var max_x=430;"
        "var act_y=%1;var act_x=%2;</script>\n"
        "</head>\n<body>\n"
        "<h1>Prognoza pogody dla wybranego punktu siatki</h1>\n"
        "<p>Model UM, rozdzielczość 4 km. Wskaż punkt na mapie, aby zobaczyć meteorogram "
        "(wiersz %1, kolumna %2). Dane są wyłącznie testowe: zażółć gęślą jaźń.</p>\n"
        "<img "
        "src=\"/um/metco/mgram_pict.php?ntype=0u&amp;fdate=%3&amp;row=%1&amp;col=%2&amp;lang=en\" "
        "alt=\"Meteorogram\">\n"
        "</body>\n</html>\n")
                             .arg(row)
                             .arg(col)
                             .arg(runStamp(run));
    // Encoding with the declared set means a reader that decodes as ISO-8859-1 gets different
    // letters for the Polish characters.
    QStringEncoder latin2("ISO-8859-2");
    return latin2.encode(script + html);
}

QByteArray DemoService::pictureBody(int width, int row, int col, const QDateTime &runUtc)
{
    // Every input that changes the painted picture is in the key: width, row, column, run and
    // stamp flag. A changed model run therefore never returns an older picture.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(width)
                            .arg(row)
                            .arg(col)
                            .arg(runStamp(runUtc))
                            .arg(m_config.testDataStamp ? 1 : 0);
    if (const QByteArray *png = m_pictures.object(key))
        return *png;
    const auto layout = meteogram::Layout::forWidth(width);
    // The forecast is synthesized from row, column and run, so the same key always paints the same
    // picture.
    QImage img = paintMeteogram(synthesizeForecast(row, col, runUtc), layout);
    if (m_config.testDataStamp)
        stampTestData(img);
    // The bytes are copied into out before insert, because the cache owns png from then on and may
    // delete it during the insert.
    auto *png = new QByteArray;
    QBuffer buf(png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    QByteArray out = *png;
    m_pictures.insert(key, png);
    return out;
}

QByteArray DemoService::settingsBody() const
{
    QJsonObject doc {
        { QStringLiteral("build"), m_config.build },
        { QStringLiteral("update_url"), m_config.updateUrl },
        { QStringLiteral("url"), templateUrl() },
    };
    // The "source" member appears only when it has been set.
    if (!m_config.source.isEmpty())
        doc.insert(QStringLiteral("source"), m_config.source);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QByteArray DemoService::runsBody() const
{
    // The point API's run list, with um4_60 always included here; pointsAnswer can leave it out.
    return pointapi::runsBody(m_config.run, false);
}

QByteArray DemoService::pointBody(double lat, double lon, qint64 run) const
{
    // The unix seconds serve both as the run in the request and as the run time of the meteogram.
    return pointapi::meteogramBody({ lat, lon, run },
        QDateTime::fromSecsSinceEpoch(run, QTimeZone::utc()), pointapi::Variant::Normal);
}

QByteArray DemoService::metnoBody(double lat, double lon) const
{
    return metnoapi::completeBody(lat, lon, m_config.run);
}

void DemoService::answerPromptly(QHttpServerResponder &responder)
{
    // If the responder's socket is not a TCP socket, qobject_cast gives null and nothing changes.
    // LowDelayOption turns off Nagle's algorithm for this connection.
    if (QTcpSocket *socket = qobject_cast<QTcpSocket *>(responder.socket()))
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

QByteArray DemoService::contentType(Target target)
{
    switch (target) {
    case Target::Page:
        return "text/html; charset=ISO-8859-2";
    case Target::Picture:
        return "image/png";
    case Target::Settings:
    case Target::Points:
        return "application/json";
    case Target::Metno:
        return "application/json;charset=UTF-8";
    }
    return {};
}

QByteArray DemoService::okBody(Target target, const QHttpServerRequest &request)
{
    const QUrlQuery q = request.query();
    switch (target) {
    case Target::Page:
        return pageBody(intItem(q, "row"), intItem(q, "col"));
    case Target::Picture: {
        // A missing width reads as 0, which is not a supported width, so it falls back to the
        // configured one, as an unsupported width does.
        int width = q.queryItemValue(QStringLiteral("width")).toInt();
        if (!meteogram::Layout::isSupportedWidth(width))
            width = m_config.width;
        // A request for a run we do not know (an empty fdate, say) gets the
        // current one, as a lenient server would.
        const auto run = runFromStamp(q.queryItemValue(QStringLiteral("fdate")));
        return pictureBody(width, intItem(q, "row"), intItem(q, "col"), run.value_or(m_config.run));
    }
    case Target::Settings:
        return settingsBody();
    case Target::Points:
    case Target::Metno:
        // The point API and MET Norway routes never reach here, so an empty body comes back for
        // them.
        break; // pointsAnswer and sendMetno make their own
    }
    return {};
}

void DemoService::serve(
    Target target, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    answerPromptly(responder);
    // No status is passed, so the responder answers 200.
    responder.write(okBody(target, request), { { "Content-Type", contentType(target) } });
}

DemoService::Answer DemoService::pointsAnswer(PointRoute route, const QHttpServerRequest &request,
    bool emptyRuns, pointapi::Variant newest, pointapi::Variant older) const
{
    // Refusals carry a JSON object with a single "detail" string.
    const auto detail = [](const QString &text) {
        return QJsonDocument(QJsonObject { { QStringLiteral("detail"), text } })
            .toJson(QJsonDocument::Compact);
    };
    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    const bool post = method == QHttpServerRequest::Method::Post;
    // The run list takes GET or POST; the meteogram route takes only POST.
    if (route == PointRoute::Runs) {
        if (!get && !post)
            return { int(Status::MethodNotAllowed), detail(QStringLiteral("Method Not Allowed")) };
        return { int(Status::Ok), pointapi::runsBody(m_config.run, emptyRuns) };
    }
    if (!post)
        return { int(Status::MethodNotAllowed), detail(QStringLiteral("Method Not Allowed")) };
    // The check is case-insensitive and a prefix match, so "Application/JSON; charset=utf-8" is
    // accepted.
    if (!request.value("Content-Type").toLower().startsWith("application/json"))
        return { int(Status::BadRequest),
            detail(QStringLiteral("Content-Type must be application/json")) };
    QString error;
    const auto point = pointapi::parseRequest(request.body(), &error);
    if (!point)
        return { int(Status::BadRequest), detail(error) };
    // The run must be one that the list for the current run announces.
    const QList<qint64> runs = pointapi::um4Runs(m_config.run);
    if (!runs.contains(point->date))
        return { int(Status::BadRequest), detail(QStringLiteral("unknown run")) };
    // runs is not empty here because contains succeeded. Its last entry counts as the newest run
    // and gets `newest`; every earlier one gets `older`.
    return { int(Status::Ok),
        pointapi::meteogramBody(*point,
            QDateTime::fromSecsSinceEpoch(point->date, QTimeZone::utc()),
            point->date == runs.last() ? newest : older) };
}

void DemoService::servePoints(
    PointRoute route, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    answerPromptly(responder);
    const Answer answer = pointsAnswer(route, request);
    // Every answer, refusals included, is labelled JSON and sent with the status chosen by
    // pointsAnswer.
    responder.write(answer.body, { { "Content-Type", "application/json" } }, Status(answer.status));
}

std::optional<DemoService::MetnoPoint> DemoService::metnoPoint(
    const QHttpServerRequest &request, QHttpServerResponder &responder) const
{
    // refuse writes the 403 itself. A caller that receives nothing must therefore not write again.
    const auto refuse = [&responder](const QByteArray &body) {
        responder.write(
            body, { { "Content-Type", "text/plain; charset=utf-8" } }, Status::Forbidden);
        return std::nullopt;
    };
    if (!identifies(request.value("User-Agent")))
        return refuse("403 Forbidden: identify your application in the User-Agent\n");
    const QUrlQuery q = request.query();
    const auto lat = metnoCoordinate(q.queryItemValue(QStringLiteral("lat")), 90);
    const auto lon = metnoCoordinate(q.queryItemValue(QStringLiteral("lon")), 180);
    // The coordinate limits are ±90 for latitude and ±180 for longitude.
    if (!lat || !lon)
        return refuse("403 Forbidden: lat and lon with at most 4 decimals\n");
    return MetnoPoint { *lat, *lon };
}

void DemoService::sendMetno(const QHttpServerRequest &request, MetnoPoint point,
    QHttpServerResponder &responder, int status, bool mayBeUnchanged) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Last-Modified follows the model run and not the clock, so it stays the same until the run
    // changes. Expires is counted from the moment of sending.
    const QDateTime modified = metnoapi::updatedAt(m_config.run);
    const QByteArray expires = httpDate(now.addSecs(m_config.metnoExpirySecs));
    const QByteArray lastModified = httpDate(modified);
    const QDateTime since = parseHttpDate(request.value("If-Modified-Since"));
    // A missing or unreadable If-Modified-Since gives an invalid time, and the full forecast is
    // sent. A time at or after the run's update time gets a 304 with no body and no Content-Type.
    if (mayBeUnchanged && since.isValid() && since >= modified) {
        responder.write(QByteArray(), { { "Expires", expires }, { "Last-Modified", lastModified } },
            Status::NotModified);
        return;
    }
    responder.write(metnoBody(point.lat, point.lon),
        { { "Content-Type", contentType(Target::Metno) }, { "Expires", expires },
            { "Last-Modified", lastModified } },
        Status(status));
}

void DemoService::serveMetno(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    answerPromptly(responder);
    // When metnoPoint gives nothing, it has already answered 403.
    if (const auto point = metnoPoint(request, responder))
        sendMetno(request, *point, responder);
}

void DemoService::serveUnknown(const QHttpServerRequest &, QHttpServerResponder &&responder)
{
    responder.write(QByteArray("<html><body><h1>404 Not Found</h1></body></html>\n"),
        { { "Content-Type", "text/html" } }, Status::NotFound);
}

} // namespace skyfold::demo
