#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// The home page's handle for short messages at its bottom. The page listens
// to snackBarRequested while it exists; before it is built, and after it is
// gone, nobody does and the caller must say so in another way.
class SnackBarHandle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application state")

public:
    using QObject::QObject;

    // False, with nothing shown, when no page listens.
    bool showSnackBar(const QString &text, int durationMs);

signals:
    void snackBarRequested(const QString &text, int durationMs);
};

} // namespace skyfold
