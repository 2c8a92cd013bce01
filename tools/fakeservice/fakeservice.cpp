/*
 * Runs a fake weather service on top of DemoService. Each of five resources (page, picture,
 * settings, points and metno) can be switched into a fault mode, which serve, servePoints or
 * serveMetno turn into a broken or altered reply. The mode table decides which faults each
 * resource accepts, and setMode and applyControl refuse the rest. consumeMode counts a mode down
 * so that it lasts a given number of requests. Every request is logged by record into a bounded
 * list before it is answered. The /_fake/ routes let a client set modes and configuration, read
 * the state and the log, clear the log, or reset to the state snapshotted by listen.
 */
#include "fakeservice.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

#include "demo/picturelayout.h"
#include "latencyproxy.h"

namespace skyfold::fake {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Query item added to the Location of a Mode::Redirect. A request carrying it is answered Ok
// without spending a count, so one redirect is followed by a normal answer.
constexpr auto redirectedKey = "fake-redirected";

// One row of the table: the mode, its name in the control API and in the log, and one flag per
// target telling whether the mode may be set on that target.
struct ModeInfo
{
    Mode mode;
    const char *name;
    bool page, picture, settings, points, metno;
};

// Which faults each resource can show; a mode that would only repeat
// another one for a target (a "windows-1251 picture") is left out.
constexpr ModeInfo modeTable[] = {
    { Mode::Ok, "ok", true, true, true, true, true },
    { Mode::NotFound, "404", true, true, true, false, false },
    { Mode::Unavailable, "503", true, true, true, false, false },
    { Mode::Html, "html", true, true, true, false, false },
    { Mode::Garbage, "garbage", true, true, true, true, true },
    { Mode::Truncated, "truncated", true, true, true, true, true },
    { Mode::Hang, "hang", true, true, true, true, true },
    { Mode::Redirect, "redirect", true, true, true, false, false },
    { Mode::RedirectLoop, "redirect-loop", true, true, true, false, false },
    { Mode::Slow, "slow", true, true, true, true, false },
    { Mode::Empty, "empty", true, true, true, true, false },
    { Mode::Huge, "huge", false, true, false, false, false },
    { Mode::Big, "big", true, true, true, true, false },
    { Mode::Charset, "charset", true, false, false, false, false },
    { Mode::BadCharset, "badcharset", true, false, true, false, false },
    { Mode::NotJson, "notjson", false, false, true, false, false },
    { Mode::JsonArray, "jsonarray", false, false, true, false, false },
    { Mode::UpdateUrlBool, "update-url-bool", false, false, true, false, false },
    // The point API's own failures stand in for 404 and 503 there.
    { Mode::Abroad, "abroad", false, false, false, true, false },
    { Mode::ServerError, "500", false, false, false, true, true },
    { Mode::EmptyRuns, "empty-runs", false, false, false, true, false },
    { Mode::NewestEmpty, "newest-empty", false, false, false, true, false },
    { Mode::NullSeries, "null-series", false, false, false, true, false },
    { Mode::FillValues, "fill-values", false, false, false, true, false },
    { Mode::NanTokens, "nan-tokens", false, false, false, true, false },
    { Mode::GzipBomb, "gzip-bomb", true, true, true, false, false },
    { Mode::UnknownCharset, "unknowncharset", true, false, false, false, false },
    { Mode::Forbidden, "403", false, false, false, false, true },
    { Mode::Throttled, "429", false, false, false, false, true },
    { Mode::Deprecated, "203", false, false, false, false, true },
    { Mode::PermanentRedirectLoop, "redirect-loop-308", true, true, true, false, false },
    { Mode::RedirectWithoutLocation, "redirect-no-location", true, true, true, false, false },
};

// Searches the table linearly. A mode missing from the table falls back to the first row, Ok, so
// modeName would return "ok" and modeApplies would allow it on every target.
const ModeInfo &info(Mode mode)
{
    for (const auto &i : modeTable) {
        if (i.mode == mode)
            return i;
    }
    return modeTable[0];
}

// Encodes through QStringEncoder by codec name. It is used here for the ISO-8859-2 and
// windows-1251 pages.
QByteArray encode(const char *codec, const QString &text)
{
    QStringEncoder enc(codec);
    return enc.encode(text);
}

// Builds one PNG chunk: the data length as a big-endian 32-bit number, the four type bytes, the
// data, then a CRC-32 over the type and data only. An empty chunk such as IEND comes to 12 bytes.
QByteArray pngChunk(const char type[4], const QByteArray &data)
{
    QByteArray out;
    const quint32 len = quint32(data.size());
    out.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
    QByteArray body(type, 4);
    body += data;
    out += body;
    const quint32 crc
        = quint32(crc32(0L, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// Same byte order as the length in pngChunk: 0x01020304 gives the bytes 01 02 03 04.
QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// A decompression bomb in miniature: the header promises 20000x20000 RGBA
// pixels (1.6 GB decoded) while the data is a few bytes, so only a client
// that trusts the header before checking it gets hurt.
QByteArray hugePng()
{
    // IHDR holds width and height, then bit depth 8, colour type 6 (RGBA), and zero for the
    // compression, filter and interlace methods.
    QByteArray ihdr
        = bigEndian32(FakeWeatherService::hugeSide) + bigEndian32(FakeWeatherService::hugeSide);
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    // IDAT holds a single 64-byte zero run compressed at level 9, far less than the header's size
    // calls for. compressBound sizes the buffer, and truncate cuts it to what compress2 actually
    // wrote.
    const QByteArray scanline(64, '\0');
    QByteArray idat(int(compressBound(uLong(scanline.size()))), Qt::Uninitialized);
    uLongf idatLen = uLongf(idat.size());
    compress2(reinterpret_cast<Bytef *>(idat.data()), &idatLen,
        reinterpret_cast<const Bytef *>(scanline.constData()), uLong(scanline.size()), 9);
    idat.truncate(int(idatLen));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", {});
}

// A valid picture padded to the big size with private ancillary chunks that
// every decoder skips; 1 MiB each stays below libpng's per-chunk limit.
QByteArray bigPng(const QByteArray &png)
{
    // The last 12 bytes of a PNG are its empty IEND chunk, which must stay last, so the padding
    // goes in before it.
    const QByteArray iend = png.right(12);
    QByteArray out = png.left(png.size() - 12);
    const QByteArray pad(1024 * 1024, 'p');
    // Each pad chunk adds 1 MiB of data plus 12 bytes of framing. The loop stops once the total
    // reaches bigBodyBytes, so the result can overshoot by up to one chunk.
    while (out.size() + iend.size() < FakeWeatherService::bigBodyBytes)
        out += pngChunk("paDd", pad);
    return out + iend;
}

// 64 MiB of zeros, gzip-compressed to about 64 KiB: far past the ratio at
// which a client should stop inflating.
QByteArray gzipBomb()
{
    // Built once, on first use, into a function-local static; every later call returns the same
    // bytes.
    static const QByteArray bomb = [] {
        z_stream z {};
        // Window bits of 15 + 16 make zlib write a gzip header and trailer instead of a zlib
        // wrapper.
        deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(1024 * 1024, '\0');
        QByteArray out;
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        // Feeds the same 1 MiB of zeros 64 times and finishes the stream only on the last pass.
        // The inner loop keeps draining 64 KiB pieces while deflate fills the whole buffer,
        // because a full buffer means more output may still be pending.
        for (int i = 0; i < 64; ++i) {
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            z.avail_in = uInt(zeros.size());
            const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = reinterpret_cast<Bytef *>(chunk.data());
                z.avail_out = uInt(chunk.size());
                deflate(&z, flush);
                out.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        return out;
    }();
    return bomb;
}

QByteArray garbage()
{
    // The fixed seed makes every call return the same 4096 bytes: the 20-byte prefix, then
    // pseudo-random filler.
    QRandomGenerator gen(20261009);
    QByteArray b("\x01\x02skyfold garbage\x03\x04", 20);
    while (b.size() < 4096)
        b.append(char(gen.bounded(256)));
    return b;
}

// Appends open, a run of 'x' and close so the total is exactly size. For example, a 100-byte body
// with size 1000 and 5-byte open and close gets 890 x's. If the body plus open and close already
// reach size, the body comes back unchanged.
QByteArray padTo(QByteArray body, qint64 size, const QByteArray &open, const QByteArray &close)
{
    const qint64 fill = size - body.size() - open.size() - close.size();
    if (fill > 0)
        body += open + QByteArray(fill, 'x') + close;
    return body;
}

// The settings document without its closing brace, to append members to.
QByteArray openObject(const QByteArray &json)
{
    // Trims, drops the last character (the closing brace of a document that ends in '}'), then
    // trims again to remove the whitespace before it. Callers append a comma and a new member,
    // then close the object themselves.
    QByteArray doc = json.trimmed();
    doc.chop(1);
    return doc.trimmed();
}

// Reason phrases for rawHead's status line; any other code gets the word "Status".
QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 503:
        return "Service Unavailable";
    }
    return "Status";
}

// The head declares the Content-Length it is given, not the number of bytes that will follow.
// Connection: close lets the body end with the connection.
QByteArray rawHead(int status, const QByteArray &contentType, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status)
        + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(length)
        + "\r\nConnection: close\r\n\r\n";
}

// Faults that Qt HttpServer's responder cannot produce (it always sends what
// it declares) are written straight to the connection, which the responder
// hands over untouched once it goes out of scope without a reply.
void sendTruncated(QTcpSocket *socket, const QByteArray &contentType, const QByteArray &body)
{
    // Declares the full length but sends only the first half. For example, a body of 1000 is
    // declared as 1000 while 500 bytes go out, and then the connection closes.
    socket->write(rawHead(200, contentType, body.size()) + body.left(body.size() / 2));
    socket->disconnectFromHost(); // after the pending bytes are out
}

void sendSlow(
    QTcpSocket *socket, const QByteArray &contentType, const QByteArray &body, int intervalMs)
{
    // The head goes out at once with the full length, and the body follows one byte per timer
    // tick. A 2000-byte body at 50 ms therefore takes about 100 s.
    socket->write(rawHead(200, contentType, body.size()));
    auto *timer = new QTimer(socket); // dies with the connection
    timer->setInterval(intervalMs);
    // Held in a shared_ptr so the count persists between calls of the lambda, whose captured
    // copies are const.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        // Stops on the first tick after the last byte, or as soon as the connection is no longer
        // up, and closes the connection either way.
        if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.constData() + *sent, 1);
        ++*sent;
    });
    timer->start();
}

} // namespace

// These lower-case names serve as the control parameter keys, the log's target field and the state
// JSON keys.
QString targetName(Target target)
{
    switch (target) {
    case Target::Page:
        return QStringLiteral("page");
    case Target::Picture:
        return QStringLiteral("picture");
    case Target::Settings:
        return QStringLiteral("settings");
    case Target::Points:
        return QStringLiteral("points");
    case Target::Metno:
        return QStringLiteral("metno");
    }
    return {};
}

QString modeName(Mode mode)
{
    return QLatin1String(info(mode).name);
}

// Exact, case-sensitive match against the table names: "503" gives Unavailable, while "OK" gives
// nothing.
std::optional<Mode> modeFromName(QStringView name)
{
    for (const auto &i : modeTable) {
        if (name == QLatin1String(i.name))
            return i.mode;
    }
    return std::nullopt;
}

// Reads the target's flag from the mode's table row; for example, huge is allowed only on the
// picture.
bool modeApplies(Target target, Mode mode)
{
    const ModeInfo &i = info(mode);
    switch (target) {
    case Target::Page:
        return i.page;
    case Target::Picture:
        return i.picture;
    case Target::Settings:
        return i.settings;
    case Target::Points:
        return i.points;
    case Target::Metno:
        return i.metno;
    }
    return false;
}

// Point modes that alter only one route's answer. empty-runs touches only the runs route, and the
// four meteogram modes touch only the meteogram route; every other mode concerns all routes.
// servePoints answers the other routes normally without spending a count.
bool modeConcerns(Mode mode, PointRoute route)
{
    switch (mode) {
    case Mode::EmptyRuns:
        return route == PointRoute::Runs;
    case Mode::NewestEmpty:
    case Mode::NullSeries:
    case Mode::FillValues:
    case Mode::NanTokens:
        return route == PointRoute::Meteogram;
    default:
        return true;
    }
}

// Returned in table order.
QList<Mode> allModes()
{
    QList<Mode> modes;
    for (const auto &i : modeTable)
        modes.append(i.mode);
    return modes;
}

// Method and header values are read as Latin-1, the body as UTF-8, and the time is written as ISO
// 8601 with milliseconds.
QJsonObject RequestRecord::toJson() const
{
    return {
        { QStringLiteral("time"), time.toString(Qt::ISODateWithMs) },
        { QStringLiteral("method"), QString::fromLatin1(method) },
        { QStringLiteral("path"), path },
        { QStringLiteral("query"), query },
        { QStringLiteral("target"), target },
        { QStringLiteral("mode"), mode },
        { QStringLiteral("body"), QString::fromUtf8(body) },
        { QStringLiteral("user_agent"), QString::fromLatin1(userAgent) },
        { QStringLiteral("if_modified_since"), QString::fromLatin1(ifModifiedSince) },
    };
}

FakeWeatherService::FakeWeatherService(QObject *parent)
    : DemoService(parent)
{
    // Each action name is captured by value and passed to control. Only these five paths are
    // routed, so control's final else branch is reached only by "reset".
    for (const char *action : { "set", "state", "requests", "clear", "reset" }) {
        const QString name = QLatin1String(action);
        server().route(QStringLiteral("/_fake/") + name,
            [this, name](const QHttpServerRequest &req, QHttpServerResponder &&resp) {
                control(name, req, std::move(resp));
            });
    }
}

FakeWeatherService::~FakeWeatherService() = default;

quint16 FakeWeatherService::listen(quint16 port)
{
    // With latency enabled, the real server binds any free port and a LatencyProxy takes the
    // requested one. If either fails to listen, m_port ends up 0.
    if (m_latencyMs > 0) {
        // Clients reach the server only through the proxy, on the port asked for.
        const quint16 inner = DemoService::listen(0);
        m_proxy = inner ? std::make_unique<LatencyProxy>(inner, m_latencyMs) : nullptr;
        m_port = m_proxy ? m_proxy->listen(port) : 0;
    } else {
        DemoService::listen(port);
    }
    // reset restores the configuration and slow interval as they stand at this point, so anything
    // set before listen counts as the initial state.
    m_initialConfig = m_config;
    m_initialSlowIntervalMs = m_slowIntervalMs;
    return m_port;
}

bool FakeWeatherService::setMode(Target target, Mode mode, int times)
{
    if (!modeApplies(target, mode))
        return false;
    // A times of zero or less is stored as -1, which consumeMode never counts down, so the mode
    // stays until it is changed or reset.
    m_modes[int(target)] = { mode, times > 0 ? times : -1 };
    return true;
}

void FakeWeatherService::reset()
{
    // Clears every target's mode state, the configuration, the slow interval and the log; the
    // request log limit stays as it is.
    for (auto &m : m_modes)
        m = {};
    m_config = m_initialConfig;
    m_slowIntervalMs = m_initialSlowIntervalMs;
    m_requests.clear();
}

QList<RequestRecord> FakeWeatherService::requests(Target target) const
{
    QList<RequestRecord> out;
    // Matches on the target's name, so records that serveUnknown logs as "other" never appear
    // here.
    for (const auto &r : m_requests) {
        if (r.target == targetName(target))
            out.append(r);
    }
    return out;
}

void FakeWeatherService::setRequestLogLimit(int records)
{
    // At least one record is always kept. Lowering the limit drops the oldest records immediately.
    m_requestLogLimit = qMax(1, records);
    if (m_requests.size() > m_requestLogLimit)
        m_requests.remove(0, m_requests.size() - m_requestLogLimit);
}

QJsonArray FakeWeatherService::requestsJson() const
{
    QJsonArray a;
    for (const auto &r : m_requests)
        a.append(r.toJson());
    return a;
}

QJsonObject FakeWeatherService::stateJson() const
{
    // Keys mostly match applyControl's parameters. However, url is reported through templateUrl()
    // rather than the stored m_config.url, and remaining counts are not shown.
    return {
        { QStringLiteral("port"), int(m_port) },
        { QStringLiteral("page"), modeName(mode(Target::Page)) },
        { QStringLiteral("picture"), modeName(mode(Target::Picture)) },
        { QStringLiteral("settings"), modeName(mode(Target::Settings)) },
        { QStringLiteral("points"), modeName(mode(Target::Points)) },
        { QStringLiteral("metno"), modeName(mode(Target::Metno)) },
        { QStringLiteral("width"), m_config.width },
        { QStringLiteral("run"), runStamp(m_config.run) },
        { QStringLiteral("build"), m_config.build },
        { QStringLiteral("update_url"), m_config.updateUrl },
        { QStringLiteral("url"), templateUrl() },
        { QStringLiteral("source"), m_config.source },
        { QStringLiteral("slow_ms"), m_slowIntervalMs },
    };
}

Mode FakeWeatherService::consumeMode(Target target)
{
    // The mode still applies to the request on which its count runs out. With times 2, the first
    // call leaves 1 remaining; the second reaches 0 and clears the state but still returns the
    // mode; the third returns the cleared state's mode. A remaining count of -1 never changes.
    ModeState &s = m_modes[int(target)];
    const Mode m = s.mode;
    if (s.remaining > 0 && --s.remaining == 0)
        s = {};
    return m;
}

RequestRecord FakeWeatherService::record(
    const QHttpServerRequest &request, const QString &target, Mode mode)
{
    RequestRecord r;
    r.time = QDateTime::currentDateTimeUtc();
    // The method is the QMetaEnum key name of the request's enumerator, upper-cased.
    r.method = QByteArray(
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                   .toUpper();
    r.path = request.url().path();
    r.query = request.url().query(QUrl::FullyEncoded);
    r.target = target;
    r.body = request.body();
    r.userAgent = request.value("User-Agent");
    r.ifModifiedSince = request.value("If-Modified-Since");
    r.mode = modeName(mode);
    // Drops the oldest record first, so the log never grows past m_requestLogLimit.
    if (m_requests.size() >= m_requestLogLimit)
        m_requests.removeFirst();
    m_requests.append(r);
    emit requestReceived(r);
    return r;
}

void FakeWeatherService::serve(
    Target target, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    answerPromptly(responder);
    // The follow-up to a Mode::Redirect is answered normally without spending a count, but it is
    // still logged, with mode "ok".
    const bool redirected = request.query().hasQueryItem(QLatin1String(redirectedKey));
    const Mode mode = redirected ? Mode::Ok : consumeMode(target);
    record(request, targetName(target), mode);

    const QByteArray type = contentType(target);
    const auto html = [](const QByteArray &title, const QByteArray &text) {
        return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p>"
            + text + "</p></body></html>\n";
    };
    // Every reply through this helper sets Content-Type; the status defaults to 200.
    const auto reply
        = [&responder](const QByteArray &body, const QByteArray &ct, Status status = Status::Ok) {
              responder.write(body, { { "Content-Type", ct } }, status);
          };

    switch (mode) {
    case Mode::Ok:
        reply(okBody(target, request), type);
        return;
    case Mode::NotFound:
        reply(html("404 Not Found", "The requested resource was not found."), "text/html",
            Status::NotFound);
        return;
    case Mode::Unavailable:
        responder.write(html("503 Service Unavailable", "Try again later."),
            { { "Content-Type", "text/html" }, { "Retry-After", "120" } },
            Status::ServiceUnavailable);
        return;
    case Mode::Html: {
        // What a PHP service answers when something broke behind it.
        const QString page = QStringLiteral(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=ISO-8859-2\">"
            "<title>Przerwa techniczna</title></head><body><h1>Przerwa techniczna</h1>"
            "<p>Serwis jest chwilowo niedostępny. Przepraszamy.</p></body></html>\n");
        reply(encode("ISO-8859-2", page), "text/html; charset=ISO-8859-2");
        return;
    }
    case Mode::Garbage:
        reply(garbage(), type);
        return;
    case Mode::Truncated:
        // Truncated and Slow write straight to the socket through the helpers above, not through
        // the responder.
        sendTruncated(responder.socket(), type, okBody(target, request));
        return;
    case Mode::Hang:
        // Nothing is written; the connection stays open until the client
        // gives up or the service ends.
        return;
    case Mode::Redirect:
    case Mode::RedirectLoop:
    // The Location is relative: only the request's path and query. Redirect adds the marker, so
    // the second request succeeds. The two loop modes point back to the same URL, and each hop
    // spends a count, so times 3 gives three redirects and then a normal answer.
    case Mode::PermanentRedirectLoop: {
        QUrl to;
        to.setPath(request.url().path());
        QUrlQuery q = request.query();
        if (mode == Mode::Redirect)
            q.addQueryItem(QLatin1String(redirectedKey), QStringLiteral("1"));
        to.setQuery(q);
        const bool permanent = mode == Mode::PermanentRedirectLoop;
        responder.write(html(permanent ? "308 Permanent Redirect" : "302 Found", "Moved."),
            { { "Content-Type", "text/html" }, { "Location", to.toEncoded() } },
            permanent ? Status::PermanentRedirect : Status::Found);
        return;
    }
    // Same 302 status and page as Redirect, but without any Location header.
    case Mode::RedirectWithoutLocation:
        reply(html("302 Found", "Moved."), "text/html", Status::Found);
        return;
    case Mode::Slow:
        sendSlow(responder.socket(), type, okBody(target, request), m_slowIntervalMs);
        return;
    case Mode::Empty:
        reply(QByteArray(), type);
        return;
    case Mode::Huge:
        reply(hugePng(), type);
        return;
    // Each target is padded to at least bigBodyBytes: the picture with private chunks, the page
    // with one HTML comment, and the settings with a string member "padding" that also closes the
    // object.
    case Mode::Big: {
        const QByteArray ok = okBody(target, request);
        if (target == Target::Picture) {
            reply(bigPng(ok), type);
        } else if (target == Target::Page) {
            reply(padTo(ok, bigBodyBytes, "<!-- ", " -->\n"), type);
        } else {
            reply(padTo(openObject(ok) + ",\n    \"padding\": \"", bigBodyBytes, "", "\"\n}\n"),
                type);
        }
        return;
    }
    case Mode::Charset: {
        QByteArray body = okBody(target, request);
        // Keeps the normal page up to and including its first </script> (9 characters) and
        // replaces the rest with a windows-1251 page labelled as such.
        const QByteArray head = body.left(body.indexOf("</script>") + 9);
        const QString rest = QStringLiteral("\n<html><head><meta http-equiv=\"Content-Type\" "
                                            "content=\"text/html; charset=windows-1251\">"
                                            "<title>Метеограмма</title></head><body><p>Прогноз "
                                            "погоды для выбранной точки сетки.</p>"
                                            "</body></html>\n");
        reply(head + encode("windows-1251", rest), "text/html; charset=windows-1251");
        return;
    }
    case Mode::BadCharset:
        if (target == Target::Page) {
            // The Latin-2 page under a UTF-8 label: its Polish letters are
            // byte sequences that UTF-8 does not allow.
            QByteArray body = okBody(target, request);
            body.replace("charset=ISO-8859-2", "charset=UTF-8");
            reply(body, "text/html; charset=UTF-8");
        } else {
            // Per the table, only the settings reach this branch. Their JSON gains a "note" member
            // whose bytes do not fit the UTF-8 label sent with it.
            reply(openObject(okBody(target, request))
                    + ",\n    \"note\": \"\xC3\x28 \xFF\xFE \xE2\x82\"\n}\n",
                "application/json; charset=utf-8");
        }
        return;
    case Mode::NotJson:
        // The settings as key=value text instead of JSON.
        reply("build=1\nupdate_url=false\n", "text/plain");
        return;
    case Mode::JsonArray:
        // Valid JSON, but its top level is an array rather than an object like the normal
        // settings.
        reply("[\"build\", \"1\"]\n", type);
        return;
    case Mode::GzipBomb:
        // The gzip label makes a client that inflates the body face the 64 MiB of zeros.
        responder.write(
            gzipBomb(), { { "Content-Type", type }, { "Content-Encoding", "gzip" } }, Status::Ok);
        return;
    case Mode::UnknownCharset:
        reply(okBody(target, request), "text/html; charset=x-skyfold-unknown");
        return;
    case Mode::UpdateUrlBool: {
        // update_url becomes the JSON boolean true, whereas applyControl always stores it as a
        // string.
        QJsonObject doc = QJsonDocument::fromJson(settingsBody()).object();
        doc.insert(QStringLiteral("update_url"), true);
        reply(QJsonDocument(doc).toJson(QJsonDocument::Indented), type);
        return;
    }
    case Mode::Abroad:
    case Mode::ServerError:
    case Mode::EmptyRuns:
    case Mode::NewestEmpty:
    case Mode::NullSeries:
    case Mode::FillValues:
    case Mode::NanTokens:
    case Mode::Forbidden:
    case Mode::Throttled:
    case Mode::Deprecated:
        // The point API's and MET Norway's own; setMode keeps them off
        // these resources.
        reply(okBody(target, request), type);
        return;
    }
}

void FakeWeatherService::servePoints(
    PointRoute route, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // Peeks with mode() so that a mode aimed at another route is neither spent nor logged for this
    // request.
    answerPromptly(responder);
    const Mode set = mode(Target::Points);
    // For example, with null-series set and times 1, a runs request is answered and logged as ok,
    // and the next meteogram request uses up the mode.
    const Mode mode = modeConcerns(set, route) ? consumeMode(Target::Points) : Mode::Ok;
    record(request, targetName(Target::Points), mode);

    const QByteArray json = "application/json";
    const auto reply = [&responder](const QByteArray &body, const QByteArray &ct, Status status) {
        responder.write(body, { { "Content-Type", ct } }, status);
    };
    // These modes replace the answer entirely, without building the normal one.
    switch (mode) {
    case Mode::Abroad:
        // What the proxy in front of the service answers outside Poland.
        reply("<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
              "<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n"
              "</body>\r\n</html>\r\n",
            "text/html", Status::BadGateway);
        return;
    case Mode::ServerError:
        reply("Internal Server Error", "text/plain; charset=utf-8", Status::InternalServerError);
        return;
    case Mode::Hang:
        return;
    case Mode::Garbage:
        reply(garbage(), json, Status::Ok);
        return;
    case Mode::Empty:
        reply(QByteArray(), json, Status::Ok);
        return;
    default:
        break;
    }

    // The answer the service would give, which the remaining modes alter.
    using demo::pointapi::Variant;
    Variant newest = Variant::Normal;
    Variant older = Variant::Normal;
    // Chooses a variant per run: newest-empty empties only the newest run, while the other three
    // alter both runs.
    if (mode == Mode::NewestEmpty)
        newest = Variant::AllNull;
    else if (mode == Mode::NullSeries)
        newest = older = Variant::NullSeries;
    else if (mode == Mode::FillValues)
        newest = older = Variant::FillValues;
    else if (mode == Mode::NanTokens)
        newest = older = Variant::NanTokens;
    // The EmptyRuns flag asks pointsAnswer for its empty-runs answer.
    const Answer answer = pointsAnswer(route, request, mode == Mode::EmptyRuns, newest, older);
    // An error from pointsAnswer itself goes out unchanged, so truncated, slow and big affect only
    // successful answers.
    if (answer.status != int(Status::Ok)) {
        reply(answer.body, json, Status(answer.status));
        return;
    }
    switch (mode) {
    case Mode::Truncated:
        sendTruncated(responder.socket(), json, answer.body);
        return;
    case Mode::Slow:
        sendSlow(responder.socket(), json, answer.body, m_slowIntervalMs);
        return;
    case Mode::Big:
        // Compact padding to match the point API's JSON. The close string ends both the padding
        // string and the object.
        reply(padTo(openObject(answer.body) + ",\"padding\":\"", bigBodyBytes, "", "\"}"), json,
            Status::Ok);
        return;
    default:
        reply(answer.body, json, Status::Ok);
        return;
    }
}

void FakeWeatherService::serveMetno(
    const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    answerPromptly(responder);
    // The count is spent and the request logged before the point is checked, so a request that
    // metnoPoint rejects still uses one up.
    const Mode mode = consumeMode(Target::Metno);
    record(request, targetName(Target::Metno), mode);
    const auto point = metnoPoint(request, responder);
    if (!point)
        return;
    const QByteArray type = contentType(Target::Metno);
    const auto text = [&responder](const QByteArray &body, Status status) {
        responder.write(body, { { "Content-Type", "text/plain; charset=utf-8" } }, status);
    };
    // Of the metno modes, only ok and deprecated fall through to sendMetno; deprecated changes its
    // status to 203.
    switch (mode) {
    case Mode::Forbidden:
        text("403 Forbidden\n", Status::Forbidden);
        return;
    case Mode::Throttled:
        text("429 Too Many Requests\n", Status::TooManyRequests);
        return;
    case Mode::ServerError:
        text("500 Internal Server Error\n", Status::InternalServerError);
        return;
    case Mode::Hang:
        return;
    case Mode::Garbage:
        responder.write(garbage(), { { "Content-Type", type } }, Status::Ok);
        return;
    case Mode::Truncated:
        sendTruncated(responder.socket(), type, metnoBody(point->lat, point->lon));
        return;
    default:
        break;
    }
    sendMetno(request, *point, responder,
        int(mode == Mode::Deprecated ? Status::NonAuthoritativeInformation : Status::Ok),
        mode == Mode::Ok);
}

void FakeWeatherService::serveUnknown(
    const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // Logged under target "other" with mode name "404", then answered by DemoService.
    record(request, QStringLiteral("other"), Mode::NotFound);
    DemoService::serveUnknown(request, std::move(responder));
}

bool FakeWeatherService::applyControl(const QHash<QString, QString> &values, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    static const QStringList known = { QStringLiteral("page"), QStringLiteral("picture"),
        QStringLiteral("settings"), QStringLiteral("points"), QStringLiteral("metno"),
        QStringLiteral("times"), QStringLiteral("width"), QStringLiteral("run"),
        QStringLiteral("build"), QStringLiteral("update_url"), QStringLiteral("url"),
        QStringLiteral("source"), QStringLiteral("slow_ms") };
    // Unknown keys are rejected before anything else. With several unknown keys, which one the
    // message names depends on QHash iteration order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!known.contains(it.key()))
            return fail(QStringLiteral("unknown parameter '%1'").arg(it.key()));
    }

    // Check everything first so that a bad request changes nothing.
    int times = -1;
    // One times value applies to every mode set in the same request; without it, those modes last
    // until changed. A times given with no target is still checked but has no effect.
    if (values.contains(QStringLiteral("times"))) {
        bool ok = false;
        times = values.value(QStringLiteral("times")).toInt(&ok);
        if (!ok || times < 1)
            return fail(QStringLiteral("times must be a positive number"));
    }
    QList<std::pair<Target, Mode>> modes;
    for (Target t :
        { Target::Page, Target::Picture, Target::Settings, Target::Points, Target::Metno }) {
        if (!values.contains(targetName(t)))
            continue;
        const QString name = values.value(targetName(t));
        const auto m = modeFromName(name);
        if (!m)
            return fail(QStringLiteral("unknown mode '%1'").arg(name));
        if (!modeApplies(t, *m))
            return fail(
                QStringLiteral("mode '%1' does not apply to the %2").arg(name, targetName(t)));
        modes.append({ t, *m });
    }
    int width = m_config.width;
    if (values.contains(QStringLiteral("width"))) {
        // A value that is not a number parses as 0 and is then judged by isSupportedWidth.
        width = values.value(QStringLiteral("width")).toInt();
        if (!meteogram::Layout::isSupportedWidth(width))
            return fail(QStringLiteral("width must be 540 or 630"));
    }
    QDateTime run = m_config.run;
    if (values.contains(QStringLiteral("run"))) {
        const auto r = runFromStamp(values.value(QStringLiteral("run")));
        if (!r)
            return fail(QStringLiteral("run must be yyyyMMddHH"));
        run = *r;
    }
    int slow = m_slowIntervalMs;
    if (values.contains(QStringLiteral("slow_ms"))) {
        bool ok = false;
        slow = values.value(QStringLiteral("slow_ms")).toInt(&ok);
        if (!ok || slow < 1)
            return fail(QStringLiteral("slow_ms must be a positive number"));
    }

    // This apply phase runs only after every check has passed. setMode cannot refuse here, because
    // modeApplies was already checked above.
    for (const auto &[t, m] : modes)
        setMode(t, m, times);
    m_config.width = width;
    m_config.run = run;
    m_slowIntervalMs = slow;
    // These four values are taken verbatim, without checks, and empty values are allowed.
    if (values.contains(QStringLiteral("build")))
        m_config.build = values.value(QStringLiteral("build"));
    if (values.contains(QStringLiteral("update_url")))
        m_config.updateUrl = values.value(QStringLiteral("update_url"));
    if (values.contains(QStringLiteral("url")))
        m_config.url = values.value(QStringLiteral("url"));
    if (values.contains(QStringLiteral("source")))
        m_config.source = values.value(QStringLiteral("source"));
    return true;
}

void FakeWeatherService::control(
    const QString &action, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const auto json = [&responder](const QJsonDocument &doc) {
        responder.write(
            doc.toJson(QJsonDocument::Indented), { { "Content-Type", "application/json" } });
    };
    if (action == QLatin1String("set")) {
        QHash<QString, QString> values;
        // Items are fully decoded, and a repeated key keeps its last value because insert
        // replaces.
        for (const auto &[k, v] : request.query().queryItems(QUrl::FullyDecoded))
            values.insert(k, v);
        QString error;
        // A rejected request gets a 400 with the message as plain text and changes nothing. A
        // successful one gets the new state.
        if (!applyControl(values, &error)) {
            responder.write(error.toUtf8() + '\n',
                { { "Content-Type", "text/plain; charset=utf-8" } }, Status::BadRequest);
            return;
        }
        json(QJsonDocument(stateJson()));
    } else if (action == QLatin1String("state")) {
        json(QJsonDocument(stateJson()));
    } else if (action == QLatin1String("requests")) {
        json(QJsonDocument(requestsJson()));
    } else if (action == QLatin1String("clear")) {
        // clear empties only the log and leaves modes and configuration alone; the reset branch
        // restores those as well.
        clearRequests();
        json(QJsonDocument(stateJson()));
    } else {
        reset();
        json(QJsonDocument(stateJson()));
    }
}

} // namespace skyfold::fake
