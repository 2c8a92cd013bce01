#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// A Material icon as the views draw it: a code point of the filled or the
// outlined icon font, a size and a colour.
struct IconLook
{
    Q_GADGET
    QML_VALUE_TYPE(iconLook)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(bool outlined MEMBER outlined CONSTANT)
    Q_PROPERTY(int size MEMBER size CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    QString glyph;
    bool outlined = false;
    int size = 24;
    QColor color;
    bool operator==(const IconLook &) const = default;
};

} // namespace skyfold
