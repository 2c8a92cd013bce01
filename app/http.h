#pragma once

#include <QByteArray>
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

// The request was given up because a newer one replaced it.
class HttpCancelled : public HttpError
{
public:
    HttpCancelled() : HttpError("Operation canceled") {}
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QString contentType; // the Content-Type header as sent, possibly empty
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

// Every request of the application is built and judged here: one transfer
// timeout, redirects only to addresses no less safe, a cap on the body size.
class HttpClient
{
public:
    static constexpr int transferTimeoutMs = 30000;
    static constexpr int maxRedirects = 5;
    static constexpr qint64 maxBodyBytes = 64 * 1024 * 1024;

    explicit HttpClient(QNetworkAccessManager &nam) : m_nam(nam) {}

    // GET without extra headers. Any answer with an HTTP status is returned,
    // whatever the status; everything else throws HttpError.
    QCoro::Task<HttpResponse> get(QUrl url, CancelToken *token = nullptr);
    // POST of a JSON body, judged as GET is.
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray body, CancelToken *token = nullptr);

    QNetworkAccessManager &manager() { return m_nam; }
    // Tests shorten it to see a hanging answer end.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

private:
    // The one path of every request: limits, redirects and the judging of
    // the reply. A body makes it a POST.
    QCoro::Task<HttpResponse> send(QUrl url, std::optional<QByteArray> body, CancelToken *token);

    QNetworkAccessManager &m_nam;
    int m_transferTimeoutMs = transferTimeoutMs;
};

} // namespace skyfold
