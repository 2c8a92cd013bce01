/*
 * Tests the blend-mode item that lays a mask over its child. The destination rectangle is checked
 * from the box size and vertical amendment alone. How the mask stretches, how sharp it stays when
 * zoomed, and when the child appears are checked on real frames. Those frames come from render,
 * which builds the QML, waits until the mask is ready and only then grabs the window; any failure
 * on the way gives an empty image, so the pixel checks fail.
 */
#include "picture/blended.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Registers the statically linked QML modules, so that the Skyfold import in the loaded QML
// resolves.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

class TestBlended : public QObject
{
    Q_OBJECT

    // The frame a window shows of the given QML item.
    static QImage render(const QString &qml, QSize size)
    {
        QQmlEngine engine;
        // Where the engine looks for the imported modules.
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        // The imports are put in front here, so callers pass only the item's own QML.
        component.setData("import QtQuick\nimport Skyfold\n" + qml.toUtf8(), QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto *item = qobject_cast<QQuickItem *>(root.get());
        // A QML error leaves no item; the reason is logged and an empty image returned.
        if (!item) {
            qWarning() << component.errorString();
            return {};
        }
        QQuickWindow window;
        window.resize(size);
        // Parenting to the window's content item is what puts the item into the frame that
        // grabWindow takes.
        item->setParentItem(window.contentItem());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return {};
        auto *widget = item->findChild<BlendModeWidget *>();
        // The child stays hidden until the mask is decoded, so the grab waits for maskReady. A
        // widget not found, or a mask never ready, gives an empty image.
        if (!widget || !QTest::qWaitFor([widget] { return widget->maskReady(); }))
            return {};
        return window.grabWindow();
    }

private slots:
    void destination_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("amendment");
        QTest::addColumn<QRectF>("expected");
        // The expected tops follow height / amendment: 600 / 5.5 = 109.09, leaving 490.91 of
        // height; 660 / 5.5 and 700 / (700 / 120) both give a top of 120.
        QTest::newRow("400x600 at 5.5")
            << QSizeF(400, 600) << 5.5 << QRectF(0, 109.09090909090909, 400, 490.90909090909091);
        QTest::newRow("540x660 at 5.5: below the band's 120 rows")
            << QSizeF(540, 660) << 5.5 << QRectF(0, 120, 540, 540);
        QTest::newRow("630x700 at 700/120")
            << QSizeF(630, 700) << 700.0 / 120.0 << QRectF(0, 120, 630, 580);
        // An amendment of 1 puts the top at the full height, leaving an empty rectangle; zero and
        // negative amendments give the whole box instead.
        QTest::newRow("1 starts at the bottom")
            << QSizeF(400, 600) << 1.0 << QRectF(0, 600, 400, 0);
        QTest::newRow("0 fills the box") << QSizeF(400, 600) << 0.0 << QRectF(0, 0, 400, 600);
        QTest::newRow("negative fills the box")
            << QSizeF(400, 600) << -2.0 << QRectF(0, 0, 400, 600);
        QTest::newRow("empty box") << QSizeF(0, 0) << 5.5 << QRectF(0, 0, 0, 0);
    }

    void destination()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, amendment);
        QFETCH(QRectF, expected);
        QCOMPARE(BlendModePainter::destination(size, amendment), expected);
    }

    // A square mask is stretched to the destination, not letterboxed, and
    // starts at the offset; drawn by the scene graph as the window shows it.
    void stretchesMask_data()
    {
        QTest::addColumn<double>("amendment");
        QTest::addColumn<int>("top");
        QTest::newRow("whole box") << 0.0 << 0;
        // 109 is the destination's top of 109.09 cut to a whole row.
        QTest::newRow("below the band") << 5.5 << 109;
    }

    void stretchesMask()
    {
        QFETCH(double, amendment);
        QFETCH(int, top);
        const QImage shot = render(QStringLiteral(R"(
            Rectangle {
                width: 400; height: 600; color: "white"
                BlendModeWidget {
                    anchors.fill: parent
                    maskAsset: "fixtures/red-mask.png"
                    verticalAmendment: %1
                    Item {}
                }
            })")
                                       .arg(amendment),
            QSize(400, 600));
        const QColor red(244, 67, 54);
        // Both top corners just below the offset, both bottom corners and the middle must be the
        // mask's red. This shows the square mask reaches every edge of the 400x600 destination
        // rather than keeping its aspect.
        for (const QPoint p : { QPoint(1, top + 2), QPoint(398, top + 2), QPoint(1, 598),
                 QPoint(398, 598), QPoint(200, 400) })
            QCOMPARE(shot.pixelColor(p), red);
        // With an offset, a row above it still shows the white background, so the mask really
        // starts at the offset.
        if (top > 0)
            QCOMPARE(shot.pixelColor(200, top - 4), QColor(Qt::white));
    }

    // Shrunk into its box and then zoomed, the mask keeps its detail like the
    // picture under it: a one-pixel line of either is drawn as dark.
    void maskAsSharpAsThePicture()
    {
        // The 32x32 widget is scaled four times to 128x128 on screen, and row 64 crosses both
        // lines.
        const QImage shot = render(QStringLiteral(R"(
            Rectangle {
                width: 200; height: 160; color: "white"
                Item {
                    scale: 4
                    transformOrigin: Item.TopLeft
                    BlendModeWidget {
                        width: 32; height: 32
                        maskAsset: "fixtures/line-mask.png"
                        Image { anchors.fill: parent; source: "qrc:/fixtures/line-picture.png"; smooth: true }
                    }
                }
            })"),
            QSize(200, 160));
        // The picture's line lies left of x = 60, the mask's right of it.
        const auto darkest = [&shot](int from, int to) {
            int peak = 0;
            for (int x = from; x < to; ++x)
                peak = std::max(peak, 255 - qGray(shot.pixel(x, 64)));
            return peak;
        };
        const int picture = darkest(20, 60);
        const int mask = darkest(60, 110);
        // The picture's line must show clearly for the comparison to mean anything; the mask's may
        // differ from it by at most 40 levels.
        QVERIFY2(picture > 100, qPrintable(QString::number(picture)));
        QVERIFY2(qAbs(mask - picture) <= 40,
            qPrintable(QStringLiteral("mask %1, picture %2").arg(mask).arg(picture)));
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
            })",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *widget = qobject_cast<BlendModeWidget *>(root.get());
        auto *child = root->findChild<QQuickItem *>("child");
        QVERIFY(widget && child);
        // Right after creation the mask is still being decoded, so the child must be hidden.
        QVERIFY(!widget->maskReady());
        QVERIFY(!child->isVisible());
        QTRY_VERIFY(widget->maskReady());
        QVERIFY(child->isVisible());
        QCOMPARE(child->z(), -1.0); // drawn under the mask

        // A new path hides the child again until its mask is decoded; a
        // missing one keeps it hidden for good.
        widget->setMaskAsset("assets/images/no-such-mask.png");
        QVERIFY(!child->isVisible());
        // The decode runs from a zero timer; one started after it runs after it.
        bool tried = false;
        // A zero timer queued now fires after the decode's. Once it has run, the decode has been
        // tried, so a maskReady still false shows the missing asset was not taken.
        QTimer::singleShot(0, [&tried] { tried = true; });
        QTRY_VERIFY(tried);
        QVERIFY(!widget->maskReady());
        QVERIFY(!child->isVisible());
    }
};

QTEST_MAIN(TestBlended)
#include "tst_blended.moc"
