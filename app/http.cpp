/*
 * Carries out the application's HTTP requests as coroutines. get and postJson both funnel into
 * send, which applies the limits, awaits the reply and sorts the outcome into a response,
 * HttpError or HttpCancelled. A CancelToken passed in is given the reply while it is under way, so
 * cancel can abort the transfer the coroutine is awaiting.
 */
#include "app/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace skyfold {

void CancelToken::cancel()
{
    // The flag is set before the abort, so that the coroutine, woken by the aborted reply, throws
    // HttpCancelled rather than a transport error.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, CancelToken *token)
{
    return send(std::move(url), std::nullopt, token);
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray body, CancelToken *token)
{
    return send(std::move(url), std::move(body), token);
}

QCoro::Task<HttpResponse> HttpClient::send(
    QUrl url, std::optional<QByteArray> body, CancelToken *token)
{
    if (!url.isValid() || url.isRelative())
        throw HttpError(("Invalid URL: " + url.toString()).toStdString());
    // A token already cancelled stops the request before anything is sent.
    if (token && token->isCancelled())
        throw HttpCancelled();

    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);

    // The reply stays a child of the manager: a manager that goes away takes
    // its replies with it instead of leaving them to call into it.
    if (body)
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = body ? m_nam.post(request, *body) : m_nam.get(request);
    // The reply is released with deleteLater when the coroutine's frame ends, on every path,
    // including the throws below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (token)
        token->m_reply = reply;

    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooLarge](qint64 received, qint64) {
                         // Progress reports the bytes received so far. The flag makes only the
                         // first report past 64 MiB abort the reply; later reports change nothing.
                         if (received > maxBodyBytes && !tooLarge) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });

    co_await reply;

    if (token && token->isCancelled())
        throw HttpCancelled();
    if (tooLarge)
        throw HttpError("Response body exceeds the size limit");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // A transport failure after the headers (a body that stops half way, a
    // timeout) leaves a status behind but is still a failed request.
    const bool transportFailed = error != QNetworkReply::NoError
                                 && (error < QNetworkReply::ContentAccessDenied
                                     || error > QNetworkReply::UnknownContentError)
                                 && (error < QNetworkReply::InternalServerError
                                     || error > QNetworkReply::UnknownServerError);
    if (!status.isValid() || transportFailed)
        throw HttpError(reply->errorString().toStdString());

    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    co_return response;
}

} // namespace skyfold
