/*
 * Opens links for the application. The free coroutines parse or take an address and hand it to a
 * LinkLauncher, turning a refusal into an exception. runUnawaited starts such a task with no
 * waiter and routes any exception to printUnhandledError. Links is the one process-wide object QML
 * reaches. It forwards address properties from endpoints() and runs the openers on the launcher
 * set with setLauncher, or on a desktop launcher when none is set.
 */
#include "app/links.h"

#include "app/log.h"
#include "app/settings.h"
#include "markup/parser.h"

#include <QDesktopServices>
#include <QJSEngine>

namespace skyfold {

bool DesktopLinkLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

LaunchError::LaunchError(const QString &message) : std::runtime_error(message.toStdString()) {}

UriFormatError::UriFormatError(const QString &message) : std::runtime_error(message.toStdString())
{
}

QCoro::Task<> _launchUrl(LinkLauncher &launcher, QString text)
{
    // With StrictMode a malformed text yields an invalid QUrl, so UriFormatError is thrown before
    // the launcher is ever asked.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw UriFormatError(QStringLiteral("Invalid URI: ") + text);
    if (!launcher.openUrl(url))
        throw LaunchError(QStringLiteral("Could not launch ") + text);
    co_return;
}

QCoro::Task<> openUri(LinkLauncher &launcher, QUrl address)
{
    if (!launcher.openUrl(address))
        throw LaunchError(QStringLiteral("Could not launch ") + address.toString());
    co_return;
}

namespace {

// Awaits the wrapped task and turns any exception, std or otherwise, into one line of
// unhandled-error output instead of letting it escape the detached coroutine.
QCoro::Task<> reportUnhandled(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        printUnhandledError(QStringLiteral("Unhandled Exception: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        printUnhandledError(QStringLiteral("Unhandled Exception: unknown error"));
    }
}

} // namespace

void runUnawaited(QCoro::Task<> task)
{
    // The returned task may be dropped: a coroutine still running cleans up
    // after itself when it finishes.
    auto watcher = reportUnhandled(std::move(task));
    Q_UNUSED(watcher);
}

Links::Links(QObject *parent) : QObject(parent) {}

Links &Links::instance()
{
    static Links *links = new Links(nullptr); // lives until the process ends
    return *links;
}

Links *Links::create(QQmlEngine *, QJSEngine *)
{
    Links *links = &instance();
    // CppOwnership keeps the QML engine from deleting the shared instance when it lets go of it.
    QJSEngine::setObjectOwnership(links, QJSEngine::CppOwnership);
    return links;
}

void Links::setLauncher(LinkLauncher *launcher)
{
    m_launcher = launcher;
}

LinkLauncher &Links::launcher() const
{
    static DesktopLinkLauncher desktop;
    // A local static, so the fallback is built on first use and shared by every call.
    return m_launcher ? *m_launcher : desktop;
}

QString Links::siteName() const { return endpoints().siteName(); }
QString Links::contactEmail() const { return endpoints().contactEmail(); }
QString Links::webVersionAbout() const { return endpoints().webVersionAbout(); }
QString Links::downloadPageAbout() const { return endpoints().downloadPageAbout(); }
QUrl Links::storePage() const { return endpoints().storePage(); }
QUrl Links::webVersionMenu() const { return endpoints().webVersionMenu(); }
QUrl Links::downloadPageMenu() const { return endpoints().downloadPageMenu(); }

void Links::launchUrl(const QString &text)
{
    runUnawaited(skyfold::_launchUrl(launcher(), text));
}

void Links::openUri(const QUrl &address)
{
    runUnawaited(skyfold::openUri(launcher(), address));
}

void Links::launchMarkupLink(const QString &target)
{
    const Parser parser(&launcher());
    auto task = parser._launchUrl(target);
    Q_UNUSED(task); // never fails; nobody waits for it
}

} // namespace skyfold
