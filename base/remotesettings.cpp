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
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

namespace skyfold {

const QString RemoteSettings::noticeText = QStringLiteral("🔥   Вышла новая версия приложения!");

namespace {

// A whole decimal integer, as build numbers are written.
qint64 parseBuild(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!integer.match(text).hasMatch() || !ok)
        throw std::runtime_error("not a build number");
    return value;
}

bool isWebTemplate(const QString &urlTemplate)
{
    const QUrl url(urlTemplate);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

QString settingsDocumentText(int status, const QByteArray &body)
{
    if (status != 200)
        return QStringLiteral("{}");
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    return utf8.hasError() ? QStringLiteral("{}") : text;
}

QJsonObject settingsFromText(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return document.isObject() ? document.object() : QJsonObject();
}

RemoteSettings::RemoteSettings(AppState &state, const Endpoints &endpoints, HttpClient &http,
    AppInfoSource &appInfo, AfterNextFrame afterNextFrame, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_documentUrl(endpoints.remoteSettingsUrl)
    , m_http(http)
    , m_appInfo(appInfo)
    , m_afterNextFrame(std::move(afterNextFrame))
{ }

QCoro::Task<QString> RemoteSettings::loadJSONData()
{
    try {
        const HttpResponse response = co_await m_http.get(m_documentUrl, nullptr, maxDocumentBytes);
        co_return settingsDocumentText(response.status, response.body);
    } catch (const HttpCancelled &) {
        throw; // the application is closing: nothing arrives
    } catch (const std::exception &) { }
    co_return QStringLiteral("{}");
}

void RemoteSettings::start()
{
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
    // A 200 answer that is not a JSON object counts as the empty document, so
    // that the forecast, which waits for the settings, is still shown.
    const QJsonObject document = settingsFromText(text);
    // A change of source rebuilds before the document lets the forecast
    // show, so that a picture of the old source is never shown.
    if (m_sourceChoice)
        m_sourceChoice->applySettingsValue(document.value(QLatin1String("source")));
    m_state.setRemoteSettings(document);

    QPointer<RemoteSettings> self(this);
    const std::optional<AppInfo> info = co_await m_appInfo.fetch();
    if (!self || !info)
        co_return;
    const QJsonObject settings = m_state.remoteSettings().value_or(QJsonObject());
    if (settings.value(QLatin1String("update_url")) == QJsonValue(QStringLiteral("true"))) {
        const QJsonValue url = settings.value(QLatin1String("url"));
        if (!url.isString())
            co_return;
        // The document must not point the application at local files or
        // other schemes.
        if (isWebTemplate(url.toString())) {
            m_state.setForecastUrlTemplate(url.toString());
            debugPrintEx(QStringLiteral("-> New URL: ") + url.toString());
            emit templateReplaced();
        } else {
            debugPrintEx(
                QStringLiteral("-> WARNING: Ignoring a picture address that is not http or https: ")
                + url.toString());
        }
    }
    m_afterNextFrame([self, installed = info->buildNumber] {
        if (self)
            self->updateCheck(installed);
    });
}

void RemoteSettings::updateCheck(const QString &installedBuild)
{
    const std::optional<QJsonObject> &settings = m_state.remoteSettings();
    if (!settings)
        return;
    try {
        const QJsonValue build = settings->value(QLatin1String("build"));
        if (!build.isString())
            throw std::runtime_error("no build");
        const qint64 remote = parseBuild(build.toString());
        const qint64 installed = parseBuild(installedBuild);
        if (remote > installed && !m_state.scaffoldKey()->showSnackBar(noticeText, noticeMs))
            throw std::runtime_error("no page frame");
    } catch (const std::exception &) {
        debugPrintEx(
            QStringLiteral("-> WARNING: Information about updates is currently unavailable ..."));
    }
}

} // namespace skyfold
