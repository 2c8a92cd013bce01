// QML singletons that the application owns: each engine sees the object
// provided to it, never one of its own making.
#include "base/appstate.h"
#include "base/endpoints.h"
#include "home/links.h"
#include "tests/fakelauncher.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

// Brings the Skyfold.Core QML module into this executable, so that the "import Skyfold.Core" in
// readerQml resolves without loading a plugin from disk.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)

using namespace skyfold;

namespace {

// Each property copies one field of a singleton, so the tests can read what a given engine sees
// through QObject::property from C++.
const char readerQml[] = R"qml(
import QtQml
import Skyfold.Core

QtObject {
    readonly property string city: AppState ? AppState.cityName : "none"
    readonly property string site: Links ? Links.siteName : "none"
}
)qml";

// Import paths belong to each engine, so every engine gets this path before loading. Returns null
// when creation fails, after logging the component's errors so that a failed QVERIFY in the caller
// shows why. The caller owns the result and declares it after the engine, so it is destroyed
// first.
std::unique_ptr<QObject> readWith(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(readerQml, QUrl(QStringLiteral("qrc:/test/Reader.qml")));
    std::unique_ptr<QObject> reader(component.create());
    if (!reader)
        qWarning("%s", qPrintable(component.errorString()));
    return reader;
}

} // namespace

class TestEngineSingleton : public QObject
{
    Q_OBJECT

private slots:
    // Two engines side by side, as two tests in one process have.
    void eachEngineSeesItsOwn()
    {
        // Both states start from the same endpoints and differ only in the city set below. The one
        // Links object is handed to both engines, to show that sharing one object across engines
        // is allowed.
        const Endpoints endpoints = defaultEndpoints();
        FakeLauncher launcher;
        AppState first(endpoints), second(endpoints);
        Links links(endpoints, launcher);
        first.setCityName(QStringLiteral("Омск"));
        second.setCityName(QStringLiteral("Москва"));

        QQmlEngine one, two;
        // Provide must come before readWith; notProvided shows what happens when it does not.
        AppState::provide(one, first);
        AppState::provide(two, second);
        Links::provide(one, links);
        Links::provide(two, links);
        const auto a = readWith(one);
        const auto b = readWith(two);
        QVERIFY(a && b);
        QCOMPARE(a->property("city").toString(), QStringLiteral("Омск"));
        QCOMPARE(b->property("city").toString(), QStringLiteral("Москва"));
        QCOMPARE(a->property("site").toString(), endpoints.siteName());
        // Changing the second state after loading updates engine two's binding only, which proves
        // that each engine holds its own instance and that the binding stays live.
        second.setCityName(QStringLiteral("Тверь"));
        QCOMPARE(b->property("city").toString(), QStringLiteral("Тверь"));
        QCOMPARE(a->property("city").toString(), QStringLiteral("Омск"));
    }

    // The engine never takes the object over: it outlives the engine.
    void ownerKeepsTheObject()
    {
        FakeLauncher launcher;
        Links links(defaultEndpoints(), launcher);
        // On the heap and watched by a QPointer: if the engine took ownership and deleted it
        // during collectGarbage or its own destruction, watched would turn null.
        auto state = std::make_unique<AppState>(defaultEndpoints());
        QPointer<AppState> watched(state.get());
        {
            QQmlEngine engine;
            AppState::provide(engine, *state);
            Links::provide(engine, links);
            const auto reader = readWith(engine);
            QVERIFY(reader);
            engine.collectGarbage();
        }
        QVERIFY(watched);
    }

    // Nothing provided: a warning and no value, not a stray instance.
    void notProvided()
    {
        FakeLauncher launcher;
        Links links(defaultEndpoints(), launcher);
        QQmlEngine engine;
        Links::provide(engine, links);
        // All three messages must appear, in any order, or QTest fails the case; the second and
        // third come from the QML side of the missing singleton.
        QTest::ignoreMessage(
            QtWarningMsg, "skyfold::AppState was not provided to the QML engine before it loaded");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("AppState.*null pointer"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to assign \\[undefined\\]"));
        const auto reader = readWith(engine);
        // The component is still created, and the missing AppState does not stop the Links
        // property from resolving.
        QVERIFY(reader);
        QVERIFY(reader->property("city").toString().isEmpty());
        QCOMPARE(reader->property("site").toString(), defaultEndpoints().siteName());
    }
};

QTEST_GUILESS_MAIN(TestEngineSingleton)
#include "tst_enginesingleton.moc"
