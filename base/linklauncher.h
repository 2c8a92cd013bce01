#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace skyfold {

// Opens an address with the system's default handler for its scheme and
// tells whether that worked. May throw when the platform itself fails.
class LinkLauncher
{
public:
    virtual ~LinkLauncher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop's handlers, through QDesktopServices.
class DesktopLinkLauncher : public LinkLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};

// The launcher reported that it could not open the address.
class LaunchError : public std::runtime_error
{
public:
    explicit LaunchError(const QString &message);
};

// A text that is not a well-formed URI.
class UriFormatError : public std::runtime_error
{
public:
    explicit UriFormatError(const QString &message);
};

// Parses text strictly as a URI and opens it; fails with UriFormatError or
// with LaunchError("Could not launch " + text).
QCoro::Task<> _launchUrl(LinkLauncher &launcher, QString text);

// Opens an address already parsed; fails with LaunchError("Could not launch "
// + the address's text form).
QCoro::Task<> openUri(LinkLauncher &launcher, QUrl address);

// Lets a link task run on without anyone waiting for it. A failure is written
// to standard error as an unhandled error and the application goes on.
void runUnawaited(QCoro::Task<> task);

} // namespace skyfold
