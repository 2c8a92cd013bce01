#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace skyfold {

// A request that could not be made or completed: no connection, name lookup,
// TLS, protocol error, timeout or a body over the size limit.
class HttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The request was given up because a newer one replaced it, or because the
// application is closing. Not an error: no handler of failures may take it
// for one, so it shares no base with them.
class HttpCancelled
{
};

// Header name and value, as sent or received.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QString contentType; // the Content-Type header as sent, possibly empty
    HttpHeaders headers;

    // The value of a header, whatever its case; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// Lets the owner of a request give it up; the awaiting coroutine then ends
// with HttpCancelled.
class CancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class HttpClient;
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

// Logs a request that failed, as every request of the application does,
// and returns its reason.
QString loggedRequestFailure(const QString &reason);
// The reason of an answer with another status than the one asked for.
QString statusFailure(const QString &address, int status);

// One time limit for the requests of one retrieval, however many it makes.
class SharedDeadline
{
public:
    explicit SharedDeadline(int ms)
        : m_totalMs(ms)
        , m_timer(ms)
    { }
    int totalMs() const { return m_totalMs; }
    qint64 remainingMs() const { return m_timer.remainingTime(); }

private:
    int m_totalMs;
    QDeadlineTimer m_timer;
};

// Every request of the application is built and judged here: a timeout when
// no data comes, an overall deadline, redirects only to addresses no less
// safe, a cap on the body size.
class HttpClient
{
public:
    static constexpr int transferTimeoutMs = 30000;
    static constexpr int deadlineMs = 60000;
    static constexpr int maxRedirects = 5;
    static constexpr qint64 maxBodyBytes = 64 * 1024 * 1024;

    explicit HttpClient(QNetworkAccessManager &nam)
        : m_nam(nam)
    { }
    ~HttpClient() { shutdown(); }
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // GET without extra headers. Any answer with an HTTP status is returned,
    // whatever the status; everything else throws HttpError. A body larger
    // than maxBytes is a failed request. A shared deadline ends it earlier
    // than its own when it runs out first.
    QCoro::Task<HttpResponse> get(QUrl url, CancelToken *token = nullptr,
        qint64 maxBytes = maxBodyBytes, const SharedDeadline *shared = nullptr);
    // GET with the given request headers, else as get().
    QCoro::Task<HttpResponse> getWithHeaders(QUrl url, HttpHeaders headers,
        CancelToken *token = nullptr, qint64 maxBytes = maxBodyBytes);
    // POST of a JSON body, with the limits and judging of GET.
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray body, CancelToken *token = nullptr,
        qint64 maxBytes = maxBodyBytes, const SharedDeadline *shared = nullptr);

    // Gives up every request under way, each of whose coroutines then ends
    // with HttpCancelled, and refuses new ones. Called while the objects
    // those coroutines use still exist.
    void shutdown();

    // Tests shorten them to see a hanging or trickling answer end.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    void setDeadline(int ms) { m_deadlineMs = ms; }
    int deadline() const { return m_deadlineMs; }

private:
    // The one path of every request: limits, redirects, the deadline and the
    // judging of the reply. A body makes it a POST.
    QCoro::Task<HttpResponse> send(QUrl url, std::optional<QByteArray> body, CancelToken *token,
        qint64 maxBytes, const SharedDeadline *shared, HttpHeaders headers = {});

    QNetworkAccessManager &m_nam;
    int m_transferTimeoutMs = transferTimeoutMs;
    int m_deadlineMs = deadlineMs;
    bool m_shutDown = false;
    QList<QPointer<QNetworkReply>> m_pending;
};

// An HTTP date ("Thu, 17 Dec 2026 16:45:00 GMT") as UTC; invalid when it is
// not one.
QDateTime parseHttpDate(const QByteArray &text);
QByteArray httpDate(const QDateTime &time);

} // namespace skyfold
