#include "forecast/blended.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

class TestBlended : public QObject
{
    Q_OBJECT

private slots:
    void destination_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("amendment");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("400x600 at 5.5") << QSizeF(400, 600) << 5.5 << QRectF(0, 600 / 5.5, 400, 600 - 600 / 5.5);
        QTest::newRow("0 fills the box") << QSizeF(400, 600) << 0.0 << QRectF(0, 0, 400, 600);
        QTest::newRow("negative fills the box") << QSizeF(400, 600) << -2.0 << QRectF(0, 0, 400, 600);
    }

    void destination()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, amendment);
        QFETCH(QRectF, expected);
        const QRectF rect = BlendModePainter::destination(size, amendment);
        QCOMPARE(rect, expected);
        if (amendment == 5.5)
            QVERIFY(qAbs(rect.top() - 109.0909) < 1e-3);
    }

    // A square mask is stretched to the destination, not letterboxed.
    void stretchesMask()
    {
        QImage mask(540, 540, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::red);
        QImage canvas(400, 600, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            BlendModePainter(mask, QPainter::CompositionMode_SourceOver, 0).paint(painter, canvas.size());
        }
        for (const QPoint p : {QPoint(1, 1), QPoint(398, 1), QPoint(1, 598), QPoint(398, 598), QPoint(200, 300)})
            QCOMPARE(canvas.pixelColor(p), QColor(Qt::red));

        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            BlendModePainter(mask, QPainter::CompositionMode_SourceOver, 5.5).paint(painter, canvas.size());
        }
        QCOMPARE(canvas.pixelColor(200, 105), QColor(Qt::white)); // above 109.09
        QCOMPARE(canvas.pixelColor(200, 112), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(399, 599), QColor(Qt::red));
    }

    void childHiddenUntilMaskDecoded()
    {
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Skyfold
            BlendModeWidget {
                width: 400; height: 600
                maskAsset: "assets/images/leg_um_ru_cbase_256.png"
                Rectangle { objectName: "child"; anchors.fill: parent; color: "green" }
            })", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *widget = qobject_cast<BlendModeWidget *>(root.get());
        auto *child = root->findChild<QQuickItem *>("child");
        QVERIFY(widget && child);
        QVERIFY(!widget->maskReady());
        QVERIFY(!child->isVisible());
        QTRY_VERIFY(widget->maskReady());
        QVERIFY(child->isVisible());
        QCOMPARE(child->z(), -1.0); // drawn under the mask

        // A new path hides the child again until its mask is decoded; a
        // missing one keeps it hidden for good.
        widget->setMaskAsset("assets/images/no-such-mask.png");
        QVERIFY(!child->isVisible());
        QTest::qWait(50);
        QVERIFY(!widget->maskReady());
        QVERIFY(!child->isVisible());
    }
};

QTEST_MAIN(TestBlended)
#include "tst_blended.moc"
