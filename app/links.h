#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QQmlEngine;
class QJSEngine;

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

// What QML needs for links: the outside addresses and the openers, working
// through the launcher in effect (the desktop's unless replaced).
class Links : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString siteName READ siteName CONSTANT)
    Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)
    Q_PROPERTY(QString webVersionAbout READ webVersionAbout CONSTANT)
    Q_PROPERTY(QString downloadPageAbout READ downloadPageAbout CONSTANT)
    Q_PROPERTY(QUrl storePage READ storePage CONSTANT)
    Q_PROPERTY(QUrl webVersionMenu READ webVersionMenu CONSTANT)
    Q_PROPERTY(QUrl downloadPageMenu READ downloadPageMenu CONSTANT)

public:
    // No default constructor: QML must take the process-wide instance from create().
    explicit Links(QObject *parent);

    static Links &instance();
    static Links *create(QQmlEngine *, QJSEngine *);

    // nullptr returns to the desktop's launcher. The launcher must outlive
    // its use here.
    void setLauncher(LinkLauncher *launcher);
    LinkLauncher &launcher() const;

    QString siteName() const;
    QString contactEmail() const;
    QString webVersionAbout() const;
    QString downloadPageAbout() const;
    QUrl storePage() const;
    QUrl webVersionMenu() const;
    QUrl downloadPageMenu() const;

    // _launchUrl without waiting; failures end as unhandled errors.
    Q_INVOKABLE void launchUrl(const QString &text);
    // openUri without waiting; failures end as unhandled errors.
    Q_INVOKABLE void openUri(const QUrl &address);
    // The markup's own opener: failures become two console lines.
    Q_INVOKABLE void launchMarkupLink(const QString &target);

private:
    LinkLauncher *m_launcher = nullptr;
};

} // namespace skyfold
