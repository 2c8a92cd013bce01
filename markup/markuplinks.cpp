#include "markup/markuplinks.h"

#include "markup/parser.h"

namespace skyfold {

MarkupLinks::MarkupLinks(LinkLauncher &launcher, QObject *parent)
    : QObject(parent)
    , m_launcher(launcher)
{ }

void MarkupLinks::launch(const QString &target)
{
    const Parser parser(&m_launcher);
    auto task = parser._launchUrl(target);
    Q_UNUSED(task); // never fails; nobody waits for it
}

} // namespace skyfold
