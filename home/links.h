#pragma once

#include "base/linklauncher.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace skyfold {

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
