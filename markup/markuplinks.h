#pragma once

#include "base/enginesingleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

class LinkLauncher;

// The opener of links tapped in markup text, for QuickText: it lives beside
// the markup so that the text element needs nothing from the folders above.
// The composition root owns it and provides it to the QML engine.
class MarkupLinks : public QObject, public EngineSingleton<MarkupLinks>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The launcher must outlive the opener.
    explicit MarkupLinks(LinkLauncher &launcher, QObject *parent = nullptr);

    // The parser's own opener, not waited for: a failure becomes two
    // console lines.
    Q_INVOKABLE void launch(const QString &target);

private:
    LinkLauncher &m_launcher;
};

} // namespace skyfold
