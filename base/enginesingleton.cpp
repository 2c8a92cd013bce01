/*
 * Keeps the object provided for a QML type as a dynamic property of the engine, named after the
 * type's class, so each engine holds its own.
 */
#include "base/enginesingleton.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace skyfold {

namespace {
QByteArray propertyName(const QMetaObject &type)
{
    return QByteArrayLiteral("skyfold.provided.") + type.className();
}
} // namespace

void provideToEngine(QQmlEngine &engine, const QMetaObject &type, QObject &object)
{
    // The engine must never delete what its owner keeps.
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    // Through QPointer, an object destroyed after it was provided reads back as null instead of
    // dangling.
    engine.setProperty(propertyName(type), QVariant::fromValue(QPointer<QObject>(&object)));
}

QObject *providedToEngine(QQmlEngine *engine, const QMetaObject &type)
{
    QObject *object
        = engine ? engine->property(propertyName(type)).value<QPointer<QObject>>().data() : nullptr;
    if (!object)
        qWarning("%s was not provided to the QML engine before it loaded", type.className());
    return object;
}

} // namespace skyfold
