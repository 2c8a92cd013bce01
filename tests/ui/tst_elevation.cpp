// Our picture of Material's elevation shadow against the shadow Qt Quick
// Controls' Material style renders itself. The style draws it with shader
// effects, which need a real graphics stack: ctest runs this under Xvfb.
#include "base/elevationshadow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

class TestElevation : public QObject
{
    Q_OBJECT

    // The largest difference of any channel between two pictures.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({ largest, std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            }
        }
        return largest;
    }

private slots:
    void matchesMaterial_data()
    {
        QTest::addColumn<int>("elevation");
        QTest::addColumn<QString>("color");
        QTest::newRow("floating button, 6") << 6 << QStringLiteral("#E53935");
        QTest::newRow("pressed, 12") << 12 << QStringLiteral("#00796B");
        QTest::newRow("raised button, 2") << 2 << QStringLiteral("#FFFFFF");
    }

    // Material's round button beside our shadow under a plain circle, on the
    // page's blue: the two look the same to within the rounding of eight
    // bits per channel.
    void matchesMaterial()
    {
        QFETCH(int, elevation);
        QFETCH(QString, color);
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("Material's shadow needs shader effects: run under an X server");
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
Rectangle {
    width: 460; height: 240; color: "#2196F3"
    RoundButton {
        x: 100; y: 60; width: 56; height: 56
        topInset: 0; bottomInset: 0; leftInset: 0; rightInset: 0
        Material.elevation: %1
        Material.background: "%2"
    }
    Item {
        x: 300; y: 60; width: 56; height: 56
        ElevationShadow { anchors.fill: parent; elevation: %1; radius: 28 }
        Rectangle { anchors.fill: parent; radius: 28; color: "%2" }
    }
})")
                              .arg(elevation)
                              .arg(color)
                              .toUtf8(),
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto *item = qobject_cast<QQuickItem *>(root.get());
        QVERIFY2(item, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(460, 240);
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage frame = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = frame.devicePixelRatio();
        const QRectF around = ElevationShadow::bounds(QSizeF(56, 56), 28, elevation);
        const auto region = [&](qreal x) {
            const QRectF r = around.translated(x, 60);
            return frame.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect());
        };
        const QImage theirs = region(100);
        const QImage ours = region(300);
        // The shadow is there, just below the circle.
        const int below = int((56 + 2 - around.top()) * ratio);
        QVERIFY(qBlue(theirs.pixel(theirs.width() / 2, below)) < 0xF3 - 8);
        QCOMPARE_LE(largestDifference(theirs, ours), 3);
    }

    void pictureEdges()
    {
        // Beyond the bounds nothing is drawn, and the picture reaches them.
        const QImage p = ElevationShadow::picture(QSizeF(56, 56), 28, 6, 2);
        QCOMPARE(p.size(), (ElevationShadow::bounds(QSizeF(56, 56), 28, 6).size() * 2).toSize());
        QVERIFY(qAlpha(p.pixel(p.width() / 2, p.height() / 2)) > 80);
        QCOMPARE(qAlpha(p.pixel(0, 0)), 0);
    }
};

int main(int argc, char *argv[])
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    TestElevation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_elevation.moc"
