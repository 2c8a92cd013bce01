// The committed pictures keep the promises the views rely on: masks that
// line up with the meteogram's panels and hide nothing else, a transparent
// fallback mask, a QR code a camera can read.
#include <QImage>
#include <QTest>

#include "meteogram/layout.h"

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
    void masks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("540") << 540 << QStringLiteral("images/mgram_mask_540.png");
        QTest::newRow("630") << 630 << QStringLiteral("images/mgram_mask_630.png");
    }

    // A caption in each panel's top-left strip, see-through, and nothing
    // anywhere else: the mask is stretched over the part below the header
    // band, so its size must be exactly that part's.
    void masks()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        const Layout layout = Layout::forWidth(width);
        const QImage img = asset(name.toLatin1().constData());
        QCOMPARE(img.size(), layout.bodySize());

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
                    if (y >= band.top() && y < band.top() + layout.captionHeight()
                        && x < layout.plotRight()) {
                        ++inked[int(panel)];
                        inStrip = true;
                    }
                }
                QVERIFY2(inStrip,
                    qPrintable(QStringLiteral("ink outside the captions at %1,%2").arg(x).arg(y)));
            }
        }
        for (int i = 0; i < inked.size(); ++i)
            QVERIFY2(inked[i] > 100, qPrintable(QStringLiteral("panel %1 has no caption").arg(i)));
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

        QCOMPARE(asset("icons/skyfold.png").size(), QSize(256, 256));
    }
};

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
