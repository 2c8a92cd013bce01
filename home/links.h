#pragma once

#include "base/endpoints.h"
#include "base/enginesingleton.h"
#include "base/linklauncher.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// What QML and the menu need for links: the run's outside addresses and the
// openers, working through the given launcher. The composition root owns it
// and provides it to the QML engine.
class Links : public QObject, public EngineSingleton<Links>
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
    // The launcher must outlive the links. No default constructor: QML
    // takes the provided instance.
    Links(const Endpoints &endpoints, LinkLauncher &launcher, QObject *parent = nullptr);

    LinkLauncher &launcher() const { return m_launcher; }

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

private:
    Endpoints m_endpoints;
    LinkLauncher &m_launcher;
};

} // namespace skyfold
