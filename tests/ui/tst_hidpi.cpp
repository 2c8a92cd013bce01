// The window on screens of 1, 1.5 and 2 times the scale: three offscreen
// screens side by side, each with its own factor, and windows put on one or
// moved between them. The drawn pictures with text come in @2x variants;
// here the mask overlay and Qt's Image are seen to pick them.
#include "base/elevationshadow.h"
#include "picture/blended.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

namespace {

QScreen *screenNamed(const QString &name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (screen->name() == name)
            return screen;
    return nullptr;
}

struct Scene
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow window;

    QQuickItem *item() const { return qobject_cast<QQuickItem *>(root.get()); }
    void moveTo(QScreen *screen)
    {
        window.setScreen(screen);
        window.setPosition(screen->geometry().topLeft());
    }
};

// The QML item in a window of its size on the named screen, made inside
// the window as the application's items are, so that it knows its scale as
// it completes.
std::unique_ptr<Scene> show(const QString &qml, const QString &screenName)
{
    auto scene = std::make_unique<Scene>();
    QScreen *screen = screenNamed(screenName);
    if (!screen)
        return {};
    scene->moveTo(screen);
    scene->engine.addImportPath("qrc:/qt/qml");
    QQmlComponent component(&scene->engine);
    component.setData("import QtQuick\nimport Skyfold\n" + qml.toUtf8(), QUrl());
    scene->root.reset(component.beginCreate(scene->engine.rootContext()));
    if (!scene->item()) {
        qWarning() << component.errorString();
        return {};
    }
    scene->item()->setParentItem(scene->window.contentItem());
    component.completeCreate();
    scene->window.resize(scene->item()->size().toSize());
    scene->window.show();
    if (!QTest::qWaitForWindowExposed(&scene->window))
        return {};
    return scene;
}

QImage premultiplied(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(screenNamed("x1") && screenNamed("x1.5") && screenNamed("x2"));
        QCOMPARE(screenNamed("x1.5")->devicePixelRatio(), 1.5);
        QCOMPARE(screenNamed("x2")->devicePixelRatio(), 2.0);
    }

    // The overlay decodes the variant drawn for the window's scale and lays
    // it where the 1x mask goes: the window shows the mask's own pixels, one
    // to one at 1x and 2x, not a 1x mask stretched.
    void maskForTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<qreal>("aheadFor"); // the ratio decoded ahead for, 0 for none
        const QString mask540 = QStringLiteral("assets/images/mgram_mask_540.png");
        const QString mask630 = QStringLiteral("assets/images/mgram_mask_630.png");
        QTest::newRow("540 at 1") << "x1" << mask540 << QSize(540, 660) << mask540 << 0.0;
        QTest::newRow("540 at 1.5")
            << "x1.5" << mask540 << QSize(540, 660) << "assets/images/mgram_mask_540@2x.png" << 0.0;
        QTest::newRow("540 at 2") << "x2" << mask540 << QSize(540, 660)
                                  << "assets/images/mgram_mask_540@2x.png" << 0.0;
        QTest::newRow("630 at 2") << "x2" << mask630 << QSize(630, 700)
                                  << "assets/images/mgram_mask_630@2x.png" << 0.0;
        QTest::newRow("no @2x variant at 2: the 1x one")
            << "x2"
            << "fixtures/red-mask.png" << QSize(540, 660) << "fixtures/red-mask.png" << 0.0;
        // Decoded ahead on the thread pool: taken over when it is the mask
        // and ratio wanted, let go when the guess missed.
        QTest::newRow("540 at 1, decoded ahead")
            << "x1" << mask540 << QSize(540, 660) << mask540 << 1.0;
        QTest::newRow("540 at 2, decoded ahead")
            << "x2" << mask540 << QSize(540, 660) << "assets/images/mgram_mask_540@2x.png" << 2.0;
        QTest::newRow("540 at 2, decoded ahead for 1")
            << "x2" << mask540 << QSize(540, 660) << "assets/images/mgram_mask_540@2x.png" << 1.0;
        QTest::newRow("630 at 1, the 540 decoded ahead")
            << "x1" << mask630 << QSize(630, 700) << mask630 << 1.0;
    }

    void maskForTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, asset);
        QFETCH(QSize, picture);
        QFETCH(QString, decoded);
        QFETCH(qreal, aheadFor);
        const QString guess = QStringLiteral("assets/images/mgram_mask_540.png");
        QFuture<QImage> ahead;
        if (aheadFor > 0)
            ahead = BlendModeWidget::decodeAhead(guess, aheadFor);
        const auto scene = show(QStringLiteral(R"(
            Rectangle {
                width: %1; height: %2; color: "white"
                BlendModeWidget {
                    anchors.fill: parent
                    maskAsset: "%3"
                    verticalAmendment: %2 / 120
                    Item {}
                }
            })")
                                    .arg(picture.width())
                                    .arg(picture.height())
                                    .arg(asset),
            screen);
        QVERIFY(scene);
        auto *widget = scene->item()->findChild<BlendModeWidget *>();
        QVERIFY(widget);
        QTRY_VERIFY(widget->maskReady());
        const QImage mask = premultiplied(QStringLiteral(":/") + decoded);
        QCOMPARE(widget->mask().size(), mask.size());
        QCOMPARE(widget->maskAsset(), asset); // the path stays the 1x one

        const qreal ratio = scene->window.effectiveDevicePixelRatio();
        if (aheadFor > 0) {
            // A hit is the very pixels decoded ahead; a miss is decoded anew.
            const bool hit = asset == guess && (aheadFor > 1) == (ratio > 1);
            QCOMPARE(widget->mask().cacheKey() == ahead.result().cacheKey(), hit);
        }
        QCOMPARE(ratio, screenNamed(screen)->devicePixelRatio());
        const QImage shot
            = scene->window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shot.size(), picture * ratio);
        // Below the band's 120 rows to the bottom, in the window's pixels.
        const QRectF target(
            0, 120 * ratio, picture.width() * ratio, (picture.height() - 120) * ratio);
        QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, mask);
        }
        int inked = 0;
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                if (want == qRgb(255, 255, 255))
                    continue;
                ++inked;
                const QRgb got = shot.pixel(x, y);
                if (qAbs(qRed(got) - qRed(want)) > 8 || qAbs(qGreen(got) - qGreen(want)) > 8
                    || qAbs(qBlue(got) - qBlue(want)) > 8)
                    ++differing;
            }
        }
        QVERIFY(inked > 1000);
        QVERIFY2(differing * 50 < inked,
            qPrintable(QStringLiteral("%1 of %2 inked pixels differ").arg(differing).arg(inked)));
        // Nothing of the mask above the band's foot.
        for (int x = 0; x < shot.width(); x += 7)
            QCOMPARE(shot.pixel(x, int(target.top()) - 2), qRgb(255, 255, 255));
    }

    // The application's order: the overlay is made with no mask while the
    // mask is decoded ahead; the picture's mask, set later, is taken over.
    void maskDecodedAheadOfTheOverlay()
    {
        const QString mask540 = QStringLiteral("assets/images/mgram_mask_540.png");
        const QFuture<QImage> ahead = BlendModeWidget::decodeAhead(mask540, 1);
        const auto scene = show(QStringLiteral(R"(
            Rectangle {
                width: 540; height: 660; color: "white"
                BlendModeWidget { anchors.fill: parent; Item {} }
            })"),
            "x1");
        QVERIFY(scene);
        auto *widget = scene->item()->findChild<BlendModeWidget *>();
        QVERIFY(widget);
        QSignalSpy frames(&scene->window, &QQuickWindow::frameSwapped);
        scene->window.update();
        QVERIFY(frames.wait());
        QVERIFY(!widget->maskReady());
        widget->setMaskAsset(mask540);
        QTRY_VERIFY(widget->maskReady());
        QCOMPARE(widget->mask().cacheKey(), ahead.result().cacheKey());
        // Left without a mask, it shows none.
        widget->setMaskAsset(QString());
        QVERIFY(!widget->maskReady());
    }

    // Moved to a screen of another scale, the overlay decodes the other
    // variant and shows the mask it has meanwhile: never an empty frame.
    void maskFollowsTheScreen()
    {
        const auto scene = show(QStringLiteral(R"(
            Rectangle {
                width: 540; height: 540; color: "white"
                BlendModeWidget {
                    anchors.fill: parent
                    maskAsset: "assets/images/mgram_mask_540.png"
                    Rectangle { objectName: "child"; anchors.fill: parent; color: "green" }
                }
            })"),
            "x1");
        QVERIFY(scene);
        auto *widget = scene->item()->findChild<BlendModeWidget *>();
        auto *child = scene->item()->findChild<QQuickItem *>("child");
        QVERIFY(widget && child);
        QTRY_VERIFY(widget->maskReady());
        QCOMPARE(widget->mask().width(), 540);
        QSignalSpy readiness(widget, &BlendModeWidget::maskReadyChanged);

        scene->moveTo(screenNamed("x2"));
        QCOMPARE(scene->window.effectiveDevicePixelRatio(), 2.0);
        QVERIFY(widget->maskReady());
        QTRY_COMPARE(widget->mask().width(), 1080);
        QVERIFY(child->isVisible());

        scene->moveTo(screenNamed("x1"));
        QTRY_COMPARE(widget->mask().width(), 540);
        QVERIFY(child->isVisible());
        QCOMPARE(readiness.size(), 0);
    }

    // The floating buttons' shadow is drawn anew for the scale of the
    // screen the window moves to.
    void shadowFollowsTheScreen()
    {
        const auto scene = show(QStringLiteral(R"(
            Rectangle {
                width: 200; height: 200; color: "white"
                ElevationShadow { x: 72; y: 72; width: 56; height: 56; elevation: 6; radius: 28 }
            })"),
            "x1");
        QVERIFY(scene);
        auto *shadow = scene->item()->findChild<ElevationShadowItem *>();
        QVERIFY(shadow);
        QTRY_COMPARE(shadow->drawnRatio(), 1.0);
        scene->moveTo(screenNamed("x2"));
        QTRY_COMPARE(shadow->drawnRatio(), 2.0);
        scene->moveTo(screenNamed("x1.5"));
        QTRY_COMPARE(shadow->drawnRatio(), 1.5);
    }

    // Qt's Image picks the @2x variant of a picture in the resources by
    // itself: the legend and the QR code are sharp at 1.5x and 2x without a
    // line of their own. The info picture is drawn three times its size.
    void imagePicksTheVariant_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("logicalWidth");
        const QString legend = QStringLiteral("qrc:/assets/images/leg_um_ru_cbase_256.png");
        const QString qr = QStringLiteral("qrc:/assets/images/qrcode-transp.png");
        const QString info = QStringLiteral("qrc:/assets/images/info.png");
        QTest::newRow("legend at 1") << "x1" << legend << 256 << 256;
        QTest::newRow("legend at 1.5") << "x1.5" << legend << 512 << 256;
        QTest::newRow("legend at 2") << "x2" << legend << 512 << 256;
        QTest::newRow("QR code at 1") << "x1" << qr << 256 << 256;
        QTest::newRow("QR code at 2") << "x2" << qr << 512 << 256;
        QTest::newRow("info at 2") << "x2" << info << 192 << 192;
    }

    void imagePicksTheVariant()
    {
        QFETCH(QString, screen);
        QFETCH(QString, source);
        QFETCH(int, pixelWidth);
        QFETCH(int, logicalWidth);
        const auto scene
            = show(QStringLiteral(R"(Image { width: 300; height: 300; source: "%1" })").arg(source),
                screen);
        QVERIFY(scene);
        QQuickItem *image = scene->item();
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("sourceSize").toSize().width(), pixelWidth);
        QCOMPARE(image->implicitWidth(), logicalWidth);
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    // Each 1400 pixels square; the factors make 1400, 933 and 700 of them.
    config.write(R"({"screens": [
        {"name": "x1", "x": 0, "y": 0, "width": 1400, "height": 1400},
        {"name": "x1.5", "x": 1400, "y": 0, "width": 1400, "height": 1400},
        {"name": "x2", "x": 2800, "y": 0, "width": 1400, "height": 1400}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    qputenv("QT_SCREEN_SCALE_FACTORS", "x1=1;x1.5=1.5;x2=2");
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
