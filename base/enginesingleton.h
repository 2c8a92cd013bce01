#pragma once

#include <QObject>

class QJSEngine;
class QQmlEngine;

namespace skyfold {

// The untyped halves of EngineSingleton: the object provided to an engine
// for a type, held by the engine itself, so that every engine (the
// application's, each test's) sees the object its owner gave it.
void provideToEngine(QQmlEngine &engine, const QMetaObject &type, QObject &object);
QObject *providedToEngine(QQmlEngine *engine, const QMetaObject &type);

// A QML singleton that QML does not make: the composition root (or a test)
// owns the object and provides it to an engine before the engine loads.
//
//   class Links : public QObject, public EngineSingleton<Links>
//   { Q_OBJECT QML_ELEMENT QML_SINGLETON ... };
//   Links::provide(engine, links);
//
// A type used by QML without being provided comes out as null, with a
// warning, instead of a second instance with its own state.
template <typename T> class EngineSingleton
{
public:
    static void provide(QQmlEngine &engine, T &object)
    {
        provideToEngine(engine, T::staticMetaObject, object);
    }

    // The factory QML calls once per engine.
    static T *create(QQmlEngine *engine, QJSEngine *)
    {
        return qobject_cast<T *>(providedToEngine(engine, T::staticMetaObject));
    }

protected:
    EngineSingleton() = default;
    ~EngineSingleton() = default;
};

} // namespace skyfold
