#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// Rounded rectangle with an inner border: the outline of the menu, the
// chooser and the information dialogs.
struct DialogShape
{
    Q_GADGET
    QML_VALUE_TYPE(dialogShape)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
public:
    qreal radius = 20;
    QColor borderColor;
    qreal borderWidth = 3;
    bool operator==(const DialogShape &) const = default;
};

} // namespace skyfold
