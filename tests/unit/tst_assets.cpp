// The committed pictures keep the promises the views rely on: masks that
// line up with the meteogram's panels and hide nothing else, a transparent
// fallback mask, a QR code a camera can read, and @2x variants that lie
// exactly over their 1x pictures, and icon fonts that hold every glyph the
// views ask for.
#include "base/theme.h"

#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

#include "demo/picturelayout.h"

using skyfold::meteogram::Layout;

namespace {

QImage asset(const char *name)
{
    return QImage(QStringLiteral(":/assets/") + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    // The embedded fonts are cut down to the glyphs in use: a glyph added to
    // the theme without cutting the fonts again would show as a box.
    void iconFontsHoldEveryGlyph_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("family");
        QTest::newRow("filled") << "fonts/MaterialIcons-Regular.ttf" << skyfold::Theme::iconFont();
        QTest::newRow("outlined") << "fonts/MaterialIconsOutlined-Regular.ttf"
                                  << skyfold::Theme::outlinedIconFont();
    }

    void iconFontsHoldEveryGlyph()
    {
        QFETCH(QString, font);
        QFETCH(QString, family);
        QFile file(QStringLiteral(":/assets/") + font);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont raw(file.readAll(), 24);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
        const skyfold::Theme theme;
        const QMetaObject *meta = theme.metaObject();
        int glyphs = 0;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString value = property.read(&theme).toString();
            if (property.metaType().id() != QMetaType::QString || value.size() != 1
                || value.at(0).unicode() < 0xE000)
                continue;
            ++glyphs;
            // The outlined set has no outlined "info outline": only the filled
            // font is asked for it.
            if (value == skyfold::Theme::infoOutline() && font.contains("Outlined"))
                continue;
            QVERIFY2(raw.supportsCharacter(value.at(0)), qPrintable(property.name()));
            QVERIFY2(!raw.pathForGlyph(raw.glyphIndexesForString(value).value(0)).isEmpty(),
                qPrintable(property.name()));
        }
        QCOMPARE(glyphs, 15);
    }

    void masks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QString>("name");
        QTest::newRow("540") << 540 << 1 << QStringLiteral("images/mgram_mask_540.png");
        QTest::newRow("630") << 630 << 1 << QStringLiteral("images/mgram_mask_630.png");
        QTest::newRow("540@2x") << 540 << 2 << QStringLiteral("images/mgram_mask_540@2x.png");
        QTest::newRow("630@2x") << 630 << 2 << QStringLiteral("images/mgram_mask_630@2x.png");
    }

    // A caption in each panel's top-left strip, see-through, and nothing
    // anywhere else: the mask is stretched over the part below the header
    // band, so its size must be exactly that part's (in pixels of its ratio).
    void masks()
    {
        QFETCH(int, width);
        QFETCH(int, ratio);
        QFETCH(QString, name);
        const Layout layout = Layout::forWidth(width);
        const QImage img = asset(name.toLatin1().constData());
        QCOMPARE(img.size(), layout.bodySize() * ratio);

        QList<int> inked(skyfold::meteogram::panelCount, 0);
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                if (a == 0)
                    continue;
                QVERIFY2(a < 255, qPrintable(QStringLiteral("opaque at %1,%2").arg(x).arg(y)));
                bool inStrip = false;
                for (auto panel : skyfold::meteogram::allPanels) {
                    const QRect band = layout.panelBand(panel);
                    if (y >= band.top() * ratio && y < (band.top() + layout.captionHeight()) * ratio
                        && x < layout.plotRight() * ratio) {
                        ++inked[int(panel)];
                        inStrip = true;
                    }
                }
                QVERIFY2(inStrip,
                    qPrintable(QStringLiteral("ink outside the captions at %1,%2").arg(x).arg(y)));
            }
        }
        for (int i = 0; i < inked.size(); ++i)
            QVERIFY2(inked[i] > 100 * ratio * ratio,
                qPrintable(QStringLiteral("panel %1 has no caption").arg(i)));
    }

    // Shown at the same logical size, the @2x caption boxes cover what the
    // 1x ones do: the box of every panel's ink, halved, within a pixel.
    void maskCaptionsAtTwiceLieOverTheirs_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("540") << 540;
        QTest::newRow("630") << 630;
    }

    void maskCaptionsAtTwiceLieOverTheirs()
    {
        QFETCH(int, width);
        const Layout layout = Layout::forWidth(width);
        const QImage once
            = asset(qPrintable(QStringLiteral("images/mgram_mask_%1.png").arg(width)));
        const QImage twice
            = asset(qPrintable(QStringLiteral("images/mgram_mask_%1@2x.png").arg(width)));
        const auto inkBox = [](const QImage &img, int top, int bottom) {
            QRect box;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 0)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        for (auto panel : skyfold::meteogram::allPanels) {
            const QRect band = layout.panelBand(panel);
            const QRect one = inkBox(once, band.top(), band.bottom() + 1);
            const QRect two = inkBox(twice, band.top() * 2, (band.bottom() + 1) * 2);
            QVERIFY(!one.isEmpty());
            // Edges in 1x pixels: the @2x box's edges halved.
            const QRectF halved(
                two.left() / 2.0, two.top() / 2.0, two.width() / 2.0, two.height() / 2.0);
            const auto near = [](double a, double b) { return qAbs(a - b) <= 1.0; };
            QVERIFY2(near(halved.left(), one.left()) && near(halved.top(), one.top())
                    && near(halved.left() + halved.width(), one.left() + one.width())
                    && near(halved.top() + halved.height(), one.top() + one.height()),
                qPrintable(QStringLiteral("panel %1: 1x %2,%3 %4x%5, @2x halved %6,%7 %8x%9")
                               .arg(int(panel))
                               .arg(one.left())
                               .arg(one.top())
                               .arg(one.width())
                               .arg(one.height())
                               .arg(halved.left())
                               .arg(halved.top())
                               .arg(halved.width())
                               .arg(halved.height())));
        }
    }

    void transparentMask()
    {
        const QImage img = asset("images/transp_mask.png");
        QVERIFY(!img.isNull());
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(qAlpha(img.pixel(x, y)), 0);
        }
    }

    // Whole modules only: every pixel is transparent or opaque black, the
    // border is quiet, and the top-left finder pattern is where it belongs.
    void qrCode()
    {
        const QImage img = asset("images/qrcode-transp.png");
        QCOMPARE(img.size(), QSize(256, 256));
        int left = img.width();
        int top = img.height();
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                QVERIFY(p == qRgba(0, 0, 0, 0) || p == qRgba(0, 0, 0, 255));
                if (qAlpha(p)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
            }
        }
        QCOMPARE(left, top);
        // The finder pattern's outer ring is seven modules wide.
        int ring = 0;
        while (qAlpha(img.pixel(left + ring, top)))
            ++ring;
        QVERIFY(ring % 7 == 0 && ring >= 7 * 3);
        const int module = ring / 7;
        QVERIFY2(left >= 4 * module, "quiet zone narrower than four modules");
        QCOMPARE(qAlpha(img.pixel(left + module + module / 2, top + module + module / 2)), 0);
        QCOMPARE(qAlpha(img.pixel(left + 3 * module, top + 3 * module)), 255);
    }

    // The QR code at twice the size is the same code, each module twice as
    // wide, at the same logical place: every pixel that of the 1x one.
    void qrCodeAtTwice()
    {
        const QImage once = asset("images/qrcode-transp.png");
        const QImage twice = asset("images/qrcode-transp@2x.png");
        QCOMPARE(twice.size(), once.size() * 2);
        for (int y = 0; y < twice.height(); ++y)
            for (int x = 0; x < twice.width(); ++x)
                if (twice.pixel(x, y) != once.pixel(x / 2, y / 2))
                    QFAIL(qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
    }

    void otherPictures()
    {
        const QImage info = asset("images/info.png");
        QCOMPARE(info.size(), QSize(192, 192));
        QCOMPARE(info.pixel(96, 20), qRgb(0x21, 0x96, 0xF3)); // the circle, opaque
        QCOMPARE(qAlpha(info.pixel(2, 2)), 0);

        const QImage legend = asset("images/leg_um_ru_cbase_256.png");
        QCOMPARE(legend.width(), 256);
        QVERIFY(legend.height() > 600);
        QCOMPARE(legend.pixel(1, 1), qRgb(0xFD, 0xF9, 0xEE));
        // Its @2x variant has its proportions exactly, so the dialog that
        // fits it to the window keeps its size.
        const QImage legendAtTwice = asset("images/leg_um_ru_cbase_256@2x.png");
        QCOMPARE(legendAtTwice.size(), legend.size() * 2);
        QCOMPARE(legendAtTwice.pixel(2, 2), qRgb(0xFD, 0xF9, 0xEE));

        QCOMPARE(asset("icons/skyfold.png").size(), QSize(256, 256));
    }
};

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
