#include "base/http.h"

#include "base/log.h"
#include "base/sizetext.h"

#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

namespace skyfold {

namespace {

QString seconds(int ms)
{
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

// The error Qt sets on a reply for its HTTP status alone (as
// QNetworkReplyHttpImpl maps them); such a reply is an answer, not a failure.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

// What went wrong, in words. Qt leaves some faults unnamed ("Decompression
// failed: ", "Unknown error") or misnamed (a redirect without a Location
// reads "Unknown protocol specified").
QString transportFault(const QNetworkReply &reply, int maxRedirects)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = reply.errorString();
    switch (reply.error()) {
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects (more than %1)").arg(maxRedirects);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed before the answer was complete");
    default:
        break;
    }
    if (status >= 300 && status < 400 && !reply.hasRawHeader("Location"))
        return QStringLiteral("HTTP %1 redirect without a Location header").arg(status);
    if (const QByteArray encoding = reply.rawHeader("Content-Encoding");
        !encoding.isEmpty() && text.startsWith(QLatin1String("Decompression failed"))) {
        return QStringLiteral("The %1-encoded body does not decompress (damaged, or it inflates "
                              "beyond the limit)")
            .arg(QString::fromLatin1(encoding));
    }
    if (text.isEmpty() || text == QLatin1String("Unknown error")) {
        return QStringLiteral("Network error %1")
            .arg(QLatin1String(
                QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error())));
    }
    return text;
}

} // namespace

QString loggedRequestFailure(const QString &reason)
{
    debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + reason);
    return reason;
}

QString statusFailure(const QString &address, int status)
{
    return QStringLiteral("%1 answered HTTP %2").arg(address).arg(status);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void CancelToken::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void HttpClient::shutdown()
{
    m_shutDown = true;
    // Aborting finishes a reply at once, which resumes its coroutine; each
    // takes itself out of the set.
    const QList<QPointer<QNetworkReply>> pending = m_pending;
    for (const QPointer<QNetworkReply> &reply : pending) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<HttpResponse> HttpClient::get(
    QUrl url, CancelToken *token, qint64 maxBytes, const SharedDeadline *shared)
{
    return send(std::move(url), std::nullopt, token, maxBytes, shared);
}

QCoro::Task<HttpResponse> HttpClient::getWithHeaders(
    QUrl url, HttpHeaders headers, CancelToken *token, qint64 maxBytes)
{
    return send(std::move(url), std::nullopt, token, maxBytes, nullptr, std::move(headers));
}

QCoro::Task<HttpResponse> HttpClient::postJson(
    QUrl url, QByteArray body, CancelToken *token, qint64 maxBytes, const SharedDeadline *shared)
{
    return send(std::move(url), std::move(body), token, maxBytes, shared);
}

QCoro::Task<HttpResponse> HttpClient::send(QUrl url, std::optional<QByteArray> body,
    CancelToken *token, qint64 maxBytes, const SharedDeadline *shared, HttpHeaders headers)
{
    if (!url.isValid() || url.isRelative())
        throw HttpError(("Invalid URL: " + url.toString()).toStdString());
    if (m_shutDown || (token && token->isCancelled()))
        throw HttpCancelled();

    QNetworkRequest request(url);
    // Restarts with every byte; the deadline below bounds the whole request.
    request.setTransferTimeout(m_transferTimeoutMs);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    // The reply stays a child of the manager: a manager that goes away takes
    // its replies with it instead of leaving them to call into it.
    if (body)
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = body ? m_nam.post(request, *body) : m_nam.get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (token)
        token->m_reply = reply;
    m_pending.append(reply);

    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, maxBytes, &tooLarge](qint64 received, qint64 total) {
            if ((received > maxBytes || total > maxBytes) && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });

    // A server that trickles a byte now and then never lets the transfer
    // timeout run out. Lives in this frame, so it cannot fire after it.
    bool pastDeadline = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &pastDeadline] {
        pastDeadline = true;
        reply->abort();
    });
    const bool sharedFirst = shared && shared->remainingMs() < m_deadlineMs;
    deadline.start(sharedFirst ? int(std::max<qint64>(0, shared->remainingMs())) : m_deadlineMs);

    co_await reply;

    deadline.stop();
    m_pending.removeAll(reply);

    if (m_shutDown || (token && token->isCancelled()))
        throw HttpCancelled();
    if (tooLarge)
        throw HttpError(
            ("Response body exceeds the size limit of " + sizeText(maxBytes)).toStdString());
    if (pastDeadline && sharedFirst)
        throw HttpError(("Retrieval timed out after " + seconds(shared->totalMs())).toStdString());
    if (pastDeadline)
        throw HttpError(("Request timed out after " + seconds(m_deadlineMs)).toStdString());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // Nothing else here aborts a reply: a cancellation is the transfer
    // timeout, which Qt reports as if the request had been given up.
    if (error == QNetworkReply::OperationCanceledError)
        throw HttpError(
            ("Transfer timed out after " + seconds(m_transferTimeoutMs) + " without data")
                .toStdString());
    // Any error but the one that an error status itself brings is a failed
    // request, even with a status: a body that stops half way, or one that
    // does not decompress (whose raw bytes Qt would hand over as the body).
    if (!status.isValid()
        || (error != QNetworkReply::NoError && error != statusError(status.toInt())))
        throw HttpError(transportFault(*reply, maxRedirects).toStdString());

    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

QDateTime parseHttpDate(const QByteArray &text)
{
    QDateTime t = QLocale::c().toDateTime(
        QString::fromLatin1(text.trimmed()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!t.isValid())
        return {};
    t.setTimeZone(QTimeZone::utc());
    return t;
}

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace skyfold
