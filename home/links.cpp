/*
 * Each address getter hands back the value from the copy of the endpoints taken at construction,
 * so it cannot change later; the two openers start the launcher's coroutine and return at once,
 * without waiting for the launch to finish.
 */
#include "home/links.h"

#include "markup/parser.h"

namespace skyfold {

Links::Links(const Endpoints &endpoints, LinkLauncher &launcher, QObject *parent)
    : QObject(parent)
    , m_endpoints(endpoints)
    , m_launcher(launcher)
{ }

QString Links::siteName() const
{
    return m_endpoints.siteName();
}
QString Links::contactEmail() const
{
    return m_endpoints.contactEmail();
}
QString Links::webVersionAbout() const
{
    return m_endpoints.webVersionAbout();
}
QString Links::downloadPageAbout() const
{
    return m_endpoints.downloadPageAbout();
}
QUrl Links::storePage() const
{
    return m_endpoints.storePage();
}
QUrl Links::webVersionMenu() const
{
    return m_endpoints.webVersionMenu();
}
QUrl Links::downloadPageMenu() const
{
    return m_endpoints.downloadPageMenu();
}

void Links::launchUrl(const QString &text)
{
    // The text goes to _launchUrl unchanged; how it is read is up to that function.
    runUnawaited(skyfold::_launchUrl(launcher(), text));
}

void Links::openUri(const QUrl &address)
{
    runUnawaited(skyfold::openUri(launcher(), address));
}

} // namespace skyfold
