/*
 * Fetches the remote settings document, stores it and acts on it. start launches a detached
 * coroutine that runs loadJSONData and then arrive. loadJSONData turns every failure except
 * cancellation into "{}". arrive parses the text, passes the "source" member to the source choice,
 * stores the object in AppState and waits for the application's info. It then may replace the
 * forecast address template, and it schedules updateCheck, usually after the next frame. QPointer
 * checks after each suspension end the chain quietly if the object is destroyed while a fetch is
 * pending.
 */
#include "base/remotesettings.h"

#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/sourcechoice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace skyfold {

const QString RemoteSettings::noticeText = QStringLiteral("🔥   Вышла новая версия приложения!");

namespace {

bool isWebTemplate(const QString &urlTemplate)
{
    const QUrl url(urlTemplate);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

RemoteSettings::RemoteSettings(AppState &state, const Endpoints &endpoints, HttpClient &http,
    AppInfoSource &appInfo, AfterNextFrame afterNextFrame, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_documentUrl(endpoints.remoteSettingsUrl)
    , m_http(http)
    , m_appInfo(appInfo)
    , m_afterNextFrame(std::move(afterNextFrame))
{ }

// Every failure is the empty document; its reason is logged here, since
// the update check's warning later cannot tell it.
QCoro::Task<QString> RemoteSettings::loadJSONData()
{
    const QString address = m_documentUrl.toString();
    const QString empty = QStringLiteral("{}");
    HttpResponse response;
    try {
        response = co_await m_http.get(m_documentUrl, nullptr, maxDocumentBytes);
    } catch (const HttpCancelled &) {
        // Rethrown so that start's coroutine ends without calling arrive.
        throw; // the application is closing: nothing arrives
    } catch (const std::exception &error) {
        loggedRequestFailure(address + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return empty;
    }
    if (response.status != 200) {
        loggedRequestFailure(statusFailure(address, response.status));
        co_return empty;
    }
    // A strict UTF-8 decode: a body with any invalid sequence is logged and becomes "{}".
    const Result<QString> text = utf8Text(response.body);
    if (!text)
        loggedRequestFailure(address + QStringLiteral(": ") + text.error());
    co_return text.value_or(empty);
}

void RemoteSettings::start()
{
    // The QPointer lives in the coroutine frame, so it can be checked after the fetch resumes,
    // when this object may be gone.
    [](QPointer<RemoteSettings> self) -> QCoro::Task<> {
        QString text;
        try {
            text = co_await self->loadJSONData();
        } catch (const HttpCancelled &) {
            co_return;
        }
        if (self)
            co_await self->arrive(text);
    }(this);
}

QCoro::Task<> RemoteSettings::arrive(QString text)
{
    // A 200 answer that is not a JSON object counts as the empty document.
    const SettingsDocument document = parseSettingsDocument(text);
    // An empty object alone cannot tell "{}" from non-object text, so the text is parsed again:
    // "[1]" gives an empty object that is not an object document, so the warning is logged, while
    // "{}" is an object and is not warned about.
    if (document.object.isEmpty() && !QJsonDocument::fromJson(text.toUtf8()).isObject())
        debugPrintEx(QStringLiteral("-> WARNING: The settings document is not a JSON object; "
                                    "it counts as empty"));
    // A change of source rebuilds before the document lets the forecast
    // show, so that a picture of the old source is never shown.
    if (m_sourceChoice)
        m_sourceChoice->applySettingsValue(document.source);
    m_state.setRemoteSettings(document.object);

    QPointer<RemoteSettings> self(this);
    // Without app info, neither the template replacement nor the update check happens.
    const std::optional<AppInfo> info = co_await m_appInfo.fetch();
    if (!self || !info)
        co_return;
    // The document in effect now: a later one may have arrived meanwhile.
    const SettingsDocument settings
        = parseSettingsDocument(m_state.remoteSettings().value_or(QJsonObject()));
    if (settings.replacesTemplate) {
        // A replacing document with no text "url" also skips the update check below.
        if (!settings.url)
            co_return;
        // The document must not point the application at local files or
        // other schemes.
        if (isWebTemplate(*settings.url)) {
            m_state.setForecastUrlTemplate(*settings.url);
            debugPrintEx(QStringLiteral("-> New URL: ") + *settings.url);
            emit templateReplaced();
        } else {
            debugPrintEx(
                QStringLiteral("-> WARNING: Ignoring a picture address that is not http or https: ")
                + *settings.url);
        }
    }
    // Captures the QPointer and a copy of the build number, so the check can run after this
    // coroutine has finished, and does nothing if the object has been destroyed by then.
    const auto check = [self, installed = info->buildNumber] {
        if (self)
            self->updateCheck(installed);
    };
    // Without a scheduler the check runs at once.
    if (m_afterNextFrame)
        m_afterNextFrame(check);
    else
        check();
}

// Example: a stored "build" of "120" against an installed "119" gives true. Equal builds give
// false. A document whose build is a JSON number fails.
Result<bool> RemoteSettings::newerBuildAnnounced(const QString &installedBuild) const
{
    const std::optional<QJsonObject> &stored = m_state.remoteSettings();
    if (!stored)
        return failure(QStringLiteral("no settings document"));
    const Result<qint64> remote = parseSettingsDocument(*stored).build;
    if (!remote)
        return failure(remote.error());
    const Result<qint64> installed = parseBuildNumber(installedBuild);
    if (!installed)
        return failure(installed.error());
    return *remote > *installed;
}

void RemoteSettings::updateCheck(const QString &installedBuild)
{
    if (!m_state.remoteSettings())
        return;
    const Result<bool> newer = newerBuildAnnounced(installedBuild);
    // An older or equal announced build ends the check silently.
    if (newer && !*newer)
        return;
    // showSnackBar is false when nothing listens, which falls through to the same warning as a
    // failed comparison.
    if (newer && m_state.scaffoldKey()->showSnackBar(noticeText, noticeMs))
        return;
    debugPrintEx(
        QStringLiteral("-> WARNING: Information about updates is currently unavailable ..."));
}

} // namespace skyfold
