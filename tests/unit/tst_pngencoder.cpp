/*
 * Tests encodeAnimatedPng by decoding its output with Qt's PNG reader and by walking its chunks
 * through the pngfixtures helpers. Single-frame pictures in many pixel formats must round-trip
 * pixel for pixel. Multi-frame pictures must carry acTL, fcTL and fdAT chunks in APNG order, with
 * consecutive sequence numbers and the requested delays and play count. Each frame's compressed
 * data is also rewrapped as a still PNG to check that it decodes on its own, and empty or
 * mismatched pictures must be refused with exceptions.
 */
#include "base/pngencoder.h"
#include "pngfixtures.h"

#include <QtTest>

#include <algorithm>
#include <stdexcept>

using namespace skyfold;
using namespace skyfold::test;

// Registering Picture with the meta-type system lets it serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(skyfold::Picture)

class TestPngEncoder : public QObject
{
    Q_OBJECT

private slots:
    void pngEncoding_data()
    {
        QTest::addColumn<QImage>("source");

        // Alpha follows x, so across the 256 columns every alpha value from 0 to 255 appears once
        // in each row, while blue varies by row.
        QImage alpha(256, 3, QImage::Format_ARGB32);
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 3; ++y)
                alpha.setPixel(x, y, qRgba(x, 255 - x, y * 100, x));
        // A palette of only three entries, one fully transparent and one half transparent, checks
        // that short tables and per-entry alpha survive. The pixels cycle through indices 0 to 2.
        QImage shortTable(5, 4, QImage::Format_Indexed8);
        shortTable.setColorTable(
            { qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0), qRgba(9, 9, 9, 128) });
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                shortTable.setPixel(x, y, uint((x + y) % 3));
        // Red runs from 1 to 15*4099+1 = 61486 and is never a multiple of 257 for x from 0 to 15.
        // It therefore has no exact 8-bit equivalent, and an encoding reduced to 8 bits would fail
        // the RGBA64 comparison.
        QImage deep(16, 4, QImage::Format_RGBA64);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                deep.setPixelColor(
                    x, y, QColor::fromRgba64(x * 4099 + 1, y * 97, 65535 - x, 40000));

        QTest::newRow("rgb32") << rowCoded(540, 300);
        QTest::newRow("argb32, every alpha") << alpha;
        QTest::newRow("premultiplied")
            << alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("palette") << rowCoded(60, 40, QImage::Format_Indexed8);
        QTest::newRow("short palette with alpha") << shortTable;
        QTest::newRow("grey") << rowCoded(30, 20).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("mono") << rowCoded(30, 20).convertToFormat(QImage::Format_Mono);
        QTest::newRow("rgb16") << rowCoded(30, 20).convertToFormat(QImage::Format_RGB16);
        QTest::newRow("16 bits a channel") << deep;
    }

    void pngEncoding()
    {
        QFETCH(QImage, source);

        // A single frame with zero delay and zero plays is the still case; the same call produces
        // the animated files below.
        const QByteArray png = encodeAnimatedPng(Picture { { source }, { 0 }, 0 });
        QImage decoded;
        QVERIFY(decoded.loadFromData(png, "PNG"));
        QCOMPARE(decoded.size(), source.size());
        // The decoded format may differ from the source format, so both images are converted to
        // one format first. Sources deeper than 32 bits, such as the RGBA64 row at 64 bits, are
        // compared in RGBA64 to keep their precision, and all others in ARGB32.
        const QImage::Format common
            = source.depth() > 32 ? QImage::Format_RGBA64 : QImage::Format_ARGB32;
        QCOMPARE(decoded.convertToFormat(common), source.convertToFormat(common));
    }

    void animatedPng_data()
    {
        QTest::addColumn<Picture>("picture");

        // Frames whose colour tables differ, as an animated GIF's may, played
        // three times.
        QImage indexed = rowCoded(40, 30, QImage::Format_Indexed8);
        // copy() gives an independent image, so changing its table leaves the first frame alone.
        // Both frames hold the same indices but map them to different colours, and entry 7 is
        // fully transparent only in the second frame.
        QImage recoloured = indexed.copy();
        QList<QRgb> table = recoloured.colorTable();
        std::reverse(table.begin(), table.end());
        table[7] = qRgba(10, 20, 30, 0);
        recoloured.setColorTable(table);
        // The frames are shown for 100 and 250 ms, and the animation plays three times.
        QTest::newRow("colour tables") << Picture { { indexed, recoloured }, { 100, 250 }, 3 };
        // Each frame's data is spread over several IDAT or fdAT chunks.
        const QImage picture = rowCoded(300, 120);
        // Mirroring gives the three frames different pixels at the same size. Delays of 0 and
        // 65535 ms test both ends of the 16-bit range.
        QTest::newRow("frames larger than a chunk")
            << Picture { { picture, picture.mirrored(true, false), picture.mirrored(false, true) },
                   { 40, 0, 65535 }, 0 };
    }

    void animatedPng()
    {
        QFETCH(Picture, picture);
        const int count = int(picture.frames.size());
        const QByteArray apng = encodeAnimatedPng(picture);

        // Every PNG starts with the same fixed eight-byte signature.
        QVERIFY(apng.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
        const QList<Chunk> chunks = parseChunks(apng);
        QVERIFY(!chunks.isEmpty());
        QCOMPARE(chunks.first().type, QByteArray("IHDR"));
        QCOMPARE(chunks.last().type, QByteArray("IEND"));
        QByteArray header;
        QList<quint32> sequence;
        QList<int> delays;
        // One buffer per frame collects that frame's compressed data across however many chunks
        // carry it.
        QList<QByteArray> frameData(count);
        int controls = 0;
        int actlAt = -1;
        int firstIdatAt = -1;
        for (int i = 0; i < chunks.size(); ++i) {
            const Chunk &c = chunks.at(i);
            QVERIFY2(c.crcValid, c.type.constData());
            if (c.type == "IHDR") {
                header = c.data;
            } else if (c.type == "acTL") {
                actlAt = i;
                QCOMPARE(u32(c.data, 0), quint32(count)); // num_frames
                QCOMPARE(u32(c.data, 4), quint32(picture.loopCount)); // num_plays
            } else if (c.type == "fcTL") {
                ++controls;
                sequence.append(u32(c.data, 0));
                // Each frame must cover the whole canvas at offset 0,0.
                QCOMPARE(u32(c.data, 4), quint32(picture.width()));
                QCOMPARE(u32(c.data, 8), quint32(picture.height()));
                QCOMPARE(u32(c.data, 12), 0u);
                QCOMPARE(u32(c.data, 16), 0u);
                // The delay is stored as a fraction of a second, numerator over denominator, and
                // read back in milliseconds by integer division; for example, 250/1000 gives 250.
                delays.append(u16(c.data, 20) * 1000 / u16(c.data, 22));
            } else if (c.type == "IDAT") {
                if (firstIdatAt < 0)
                    firstIdatAt = i;
                // IDAT data belongs to the first frame, so it must come after exactly one fcTL.
                QCOMPARE(controls, 1);
                frameData[0] += c.data;
            } else if (c.type == "fdAT") {
                sequence.append(u32(c.data, 0));
                QVERIFY(controls >= 2);
                // Each fdAT begins with a four-byte sequence number, which is stripped so that the
                // rest matches an IDAT payload. The data goes to the frame whose fcTL came last.
                frameData[controls - 1] += c.data.mid(4);
            }
        }
        QCOMPARE(controls, count);
        // acTL must come after IHDR and before the first IDAT. If no IDAT appears, firstIdatAt
        // stays -1 and this check fails.
        QVERIFY(actlAt > 0 && actlAt < firstIdatAt);
        QCOMPARE(delays, picture.delaysMs);
        // fcTL and fdAT chunks share one counter, so in file order their numbers must run 0, 1, 2
        // and so on, with no gap or repeat.
        for (int i = 0; i < sequence.size(); ++i)
            QCOMPARE(sequence.at(i), quint32(i));

        // Readers without animation support show the first frame.
        QImage first;
        QVERIFY(first.loadFromData(apng, "PNG"));
        QVERIFY(samePixels(first, picture.frames.at(0)));
        // Each frame's data is a whole picture of its own.
        for (int k = 0; k < count; ++k) {
            // The shared IHDR plus one frame's data makes a file with no other chunks, so each
            // frame must decode from that header alone.
            const QByteArray still = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                + pngChunk("IDAT", frameData.at(k)) + pngChunk("IEND", {});
            QImage frame;
            QVERIFY(frame.loadFromData(still, "PNG"));
            QVERIFY2(samePixels(frame, picture.frames.at(k)), qPrintable(QString::number(k)));
        }
    }

    void stillPngIsPlain()
    {
        // A single-frame picture must come out as a plain PNG with no animation control chunks.
        const QList<Chunk> chunks
            = parseChunks(encodeAnimatedPng(Picture { { rowCoded(30, 20) }, { 0 }, 0 }));
        for (const Chunk &c : chunks)
            QVERIFY2(c.type != "acTL" && c.type != "fcTL", c.type.constData());
    }

    void refusals()
    {
        // A picture with no frames and one with frames of unequal size, 30 and 31 wide, must each
        // throw, and each with its own exception type.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, encodeAnimatedPng(Picture {}));
        // Frames of one picture share their size.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            encodeAnimatedPng(Picture { { rowCoded(30, 20), rowCoded(31, 20) }, { 0, 0 }, 0 }));
    }
};

// As in the other test, no GUI application object is needed, and the moc include supplies the
// Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestPngEncoder)
#include "tst_pngencoder.moc"
