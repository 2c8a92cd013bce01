/*
 * Opens links through a LinkLauncher in coroutines that turn a bad parse or a refused launch into
 * exceptions, and runs such tasks detached with any exception reported to standard error.
 */
#include "base/linklauncher.h"

#include "base/log.h"

#include <QDesktopServices>

namespace skyfold {

bool DesktopLinkLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

LaunchError::LaunchError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

UriFormatError::UriFormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QCoro::Task<> _launchUrl(LinkLauncher &launcher, QString text)
{
    // StrictMode rejects malformed text rather than repairing it, so a bad link fails as
    // UriFormatError before the launcher sees it.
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

// Catches everything, so a detached task never ends with an exception pending; a std::exception
// gives its message, anything else a generic line.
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

} // namespace skyfold
