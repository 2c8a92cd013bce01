#include "home/links.h"

#include "base/endpoints.h"
#include "base/log.h"
#include "markup/parser.h"

#include <QJSEngine>

namespace skyfold {

Links::Links(QObject *parent)
    : QObject(parent)
{ }

Links &Links::instance()
{
    static Links *links = new Links(nullptr); // lives until the process ends
    return *links;
}

Links *Links::create(QQmlEngine *, QJSEngine *)
{
    Links *links = &instance();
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
    return m_launcher ? *m_launcher : desktop;
}

QString Links::siteName() const
{
    return endpoints().siteName();
}
QString Links::contactEmail() const
{
    return endpoints().contactEmail();
}
QString Links::webVersionAbout() const
{
    return endpoints().webVersionAbout();
}
QString Links::downloadPageAbout() const
{
    return endpoints().downloadPageAbout();
}
QUrl Links::storePage() const
{
    return endpoints().storePage();
}
QUrl Links::webVersionMenu() const
{
    return endpoints().webVersionMenu();
}
QUrl Links::downloadPageMenu() const
{
    return endpoints().downloadPageMenu();
}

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
