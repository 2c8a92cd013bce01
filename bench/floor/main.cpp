// The floor of the side-by-side benchmark: the smallest Material window
// that shows what the forecast screen shows (a tool bar, a label, one
// 540×540 picture and a round button), with nothing of our own behind it.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/SkyfoldFloor/Floor.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
