/*
 * Tests for ImageEx, which takes downloaded bytes, decodes them into a Picture of frames and
 * delays, crops every frame alike and gives the result back as a PNG. The fixtures are built in
 * memory: encoded pictures, a highly compressible PNG bomb, a PNG whose header claims 20000 x
 * 20000, and a GIF with a repeated frame. A LocalServer on loopback answers HTTP requests by path,
 * so loadNetworkImage can run through the real HttpClient. attemptLoad turns the coroutine's
 * exceptions into a LoadOutcome, and load waits for it. Each test calls setNetworkBytes before
 * decode, and the download tests first load an earlier picture so they can check what a failed
 * answer leaves in place.
 */
#include "base/http.h"
#include "picture/imageex.h"
#include "pngfixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <zlib.h>

using namespace skyfold;
using namespace skyfold::test;

namespace {

// Writes the image through QImageWriter in the named format; a failed write aborts the whole run
// with qFatal, so no data row can run with empty bytes by accident.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot encode the fixture");
    return bytes;
}

QByteArray gifFixture()
{
    // QFINDTESTDATA looks up the fixture relative to the test's source or binary; a missing file
    // is fatal instead of turning into zero bytes.
    QFile file(QFINDTESTDATA("../fixtures/three-frames.gif"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("three-frames.gif missing");
    return file.readAll();
}

// Builds the 13-byte IHDR payload: big-endian width and height, bit depth 8, the colour type, then
// three zero bytes for compression, filter and interlace. Colour type 6 is 8-bit RGBA.
QByteArray ihdr(quint32 width, quint32 height, char colorType)
{
    QByteArray data(8, '\0');
    qToBigEndian(width, data.data());
    qToBigEndian(height, data.data() + 4);
    data.append(char(8)).append(colorType).append(3, '\0');
    return data;
}

// An 8-bit RGBA PNG of the given size whose rows are all transparent black;
// zlib shrinks such rows about a thousand times, so a small file can claim
// a huge picture that really decodes.
QByteArray zeroPng(int width, int height)
{
    QByteArray idat;
    z_stream stream {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One PNG row is a filter byte, 0 for none, followed by 4 bytes a pixel; for a width of 8300
    // that is 33201 bytes, all zero.
    QByteArray row(1 + 4 * width, '\0');
    QByteArray out(1 << 16, '\0');
    // The loop makes height + 1 passes: the extra pass with y == height feeds no input and closes
    // the stream with Z_FINISH.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        // Output is drained in 64 KiB pieces; a piece filled to the end (avail_out 0) may mean
        // deflate has more pending, so it is called again until a piece comes back short.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // The PNG signature, followed by IHDR, a single IDAT holding the whole zlib stream, and an
    // empty IEND.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr(width, height, 6))
        + pngChunk("IDAT", idat) + pngChunk("IEND", {});
}

// A header that claims 20000 x 20000 pixels in front of a few bytes of data.
QByteArray hugeHeaderPng()
{
    // A real row of this picture would need 1 + 20000 * 4 bytes, so 64 zero bytes cannot fill even
    // one row.
    QByteArray idat = qCompress(QByteArray(64, '\0'));
    idat.remove(0, 4); // qCompress prefixes the length to the zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr(20000, 20000, 6))
        + pngChunk("IDAT", idat) + pngChunk("IEND", {});
}

// The GIF fixture with its first frame repeated until it has `count` frames.
QByteArray gifWithFrames(int count)
{
    const QByteArray gif = gifFixture();
    // Header, screen descriptor, colour table and the loop extension come
    // first; every frame is a control extension, a descriptor and its data.
    const qsizetype firstFrame = gif.indexOf("\x21\xF9");
    // The search starts one byte past the first match, so it finds the next frame's control
    // extension; the first frame is the span between the two.
    const qsizetype secondFrame = gif.indexOf("\x21\xF9", firstFrame + 1);
    const QByteArray frame = gif.mid(firstFrame, secondFrame - firstFrame);
    // Everything after the first frame is dropped and replaced by copies of it, so the result has
    // exactly count frames.
    QByteArray out = gif.left(firstFrame);
    for (int i = 0; i < count; ++i)
        out += frame;
    // 0x3B is the GIF trailer that closes the stream.
    return out + "\x3B";
}

// ru_maxrss is the highest resident size the process has reached so far, in kilobytes on Linux; it
// never falls, so the difference of two readings is how far the peak rose in between.
long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Answers every request by the path's entry; unknown paths get 404.
class LocalServer : public QTcpServer
{
public:
    // An empty contentType sends no Content-Type header at all, which is how the 503 row answers
    // without one.
    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    // Keyed by the path alone; serve strips the query string before the lookup.
    QHash<QByteArray, Answer> answers;

    LocalServer()
    {
        // One newConnection signal can stand for several sockets, so all pending ones are taken.
        // Bytes that arrived before readyRead was connected are served at once, since that signal
        // would not fire again for them.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                if (socket->bytesAvailable() > 0)
                    serve(socket);
            }
        });
        listen(QHostAddress::LocalHost);
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    void serve(QTcpSocket *socket)
    {
        // Bytes accumulate per socket until the blank line that ends the headers, since a request
        // can arrive in several reads; bodies are never read.
        QByteArray &request = pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The second space-separated token is the request target, cut at '?': "GET
        // /mgram_pict.php?row=339&col=241 HTTP/1.1" gives "/mgram_pict.php".
        const QByteArray path = request.split(' ').value(1).split('?').first();
        pending.remove(socket);
        const Answer answer
            = answers.value(path, Answer { 404, "text/html", "<html>Not Found</html>" });
        // The reason phrase is always "X"; only the status code is meant to matter to the client.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        if (!answer.contentType.isEmpty())
            response += "Content-Type: " + answer.contentType + "\r\n";
        // Content-Length and Connection: close, followed by disconnectFromHost after the write,
        // let the client read the whole body and then see the connection end.
        response += "Content-Length: " + QByteArray::number(answer.body.size())
            + "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> pending;
};

// flag is loadNetworkImage's result when it returns; httpError is set when it throws HttpError;
// otherError holds the message of any other std::exception and stays empty otherwise.
struct LoadOutcome
{
    bool flag = false;
    bool httpError = false;
    QString otherError;
};

// The address is taken by value so the coroutine frame owns it across the co_await.
QCoro::Task<LoadOutcome> attemptLoad(ImageEx &image, QString address)
{
    LoadOutcome outcome;
    try {
        outcome.flag = co_await image.loadNetworkImage(address);
    } catch (const HttpError &) {
        outcome.httpError = true;
    } catch (const std::exception &e) {
        outcome.otherError = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

} // namespace

class TestImageEx : public QObject
{
    Q_OBJECT

    QNetworkAccessManager nam;
    HttpClient http { nam };

    LoadOutcome load(ImageEx &image, const QString &address)
    {
        // waitFor spins the event loop until the task ends, which also lets a LocalServer in this
        // thread accept and answer the request.
        return QCoro::waitFor(attemptLoad(image, address));
    }

private slots:
    void initTestCase() { nam.setProxy(QNetworkProxy::NoProxy); }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("frames");

        // The same png is cut into pieces by the truncated rows below.
        const QByteArray png = encoded(rowCoded(630, 700), "png");
        const QByteArray jpeg = encoded(rowCoded(64, 48), "jpeg");
        QTest::newRow("png 630x700") << png << 630 << 700 << 1;
        QTest::newRow("palette png")
            << encoded(rowCoded(50, 30, QImage::Format_Indexed8), "png") << 50 << 30 << 1;
        QTest::newRow("png with alpha")
            << encoded(rowCoded(20, 10, QImage::Format_ARGB32), "png") << 20 << 10 << 1;
        QTest::newRow("gif, three frames") << gifFixture() << 4 << 2 << 3;
        QTest::newRow("jpeg") << jpeg << 64 << 48 << 1;
        QTest::newRow("bmp") << encoded(rowCoded(7, 5), "bmp") << 7 << 5 << 1;
        // Rows with zero frames expect no picture, a width and height of 0, and NoPictureError
        // from every accessor.
        QTest::newRow("html error page")
            << QByteArray("<!DOCTYPE html><html><head><title>404</title></head>"
                          "<body>Not Found</body></html>")
            << 0 << 0 << 0;
        QTest::newRow("svg is no raster picture")
            << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                          R"(<rect width="10" height="10"/></svg>)")
            << 0 << 0 << 0;
        QTest::newRow("zero bytes") << QByteArray() << 0 << 0 << 0;
        QTest::newRow("png cut in half") << png.left(png.size() / 2) << 0 << 0 << 0;
        QTest::newRow("png cut inside its header") << png.left(20) << 0 << 0 << 0;
        // libjpeg and Qt's GIF reader fill the missing part and call it a success.
        QTest::newRow("jpeg cut short") << jpeg.left(jpeg.size() * 2 / 3) << 0 << 0 << 0;
        QTest::newRow("gif cut inside its first frame") << gifFixture().left(66) << 0 << 0 << 0;
        QTest::newRow("gif cut inside its second frame") << gifFixture().left(80) << 0 << 0 << 0;
        QTest::newRow("20000x20000 header") << hugeHeaderPng() << 0 << 0 << 0;
        // Exactly maxFrames frames decode; one more is refused as a whole instead of being cut
        // short.
        QTest::newRow("frame limit")
            << gifWithFrames(ImageEx::maxFrames) << 4 << 2 << ImageEx::maxFrames;
        QTest::newRow("over the frame limit")
            << gifWithFrames(ImageEx::maxFrames + 1) << 0 << 0 << 0;
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, frames);

        ImageEx image(http);
        image.setNetworkBytes(bytes);
        image.decode();
        QCOMPARE(image.hasImage(), frames > 0);
        QCOMPARE(image.width(), width);
        QCOMPARE(image.height(), height);
        // The bytes handed in stay readable unchanged whether or not they decode.
        QCOMPARE(image.networkBytes(), std::optional<QByteArray>(bytes));
        if (frames == 0) {
            QVERIFY_THROWS_EXCEPTION(NoPictureError, image.bufferAsPng());
            QVERIFY_THROWS_EXCEPTION(NoPictureError, image.imageAsPng());
            QVERIFY_THROWS_EXCEPTION(NoPictureError, image.imageCrop(10, 10));
            return;
        }
        const Picture &picture = *image.image();
        QCOMPARE(picture.frames.size(), frames);
        QCOMPARE(picture.delaysMs.size(), frames);
        for (const QImage &frame : picture.frames) {
            QCOMPARE(frame.size(), QSize(width, height));
            QCOMPARE(frame.format(), picture.frames.first().format());
        }
        // The PNG shown is lossless: the decoded pixels come back unchanged.
        const QImage shown = image.imageAsPng();
        QCOMPARE(shown.devicePixelRatio(), 1.0);
        QVERIFY(samePixels(shown, picture.frames.first()));
        // What is shown is what the PNG holds, in the layout its decode gives.
        QImage fromPng;
        QVERIFY(fromPng.loadFromData(image.bufferAsPng(), "PNG"));
        QCOMPARE(shown.format(), fromPng.format());
        QVERIFY(samePixels(shown, fromPng));
    }

    void allocationGuard()
    {
        // Qt's own limit would also stop this picture; switch it off so that
        // only the holder's guard stands between the header and the memory.
        const int qtLimit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        const auto restore = qScopeGuard([qtLimit] { QImageReader::setAllocationLimit(qtLimit); });

        const int side = 8300; // 8300 * 8300 * 4 bytes is just over 256 MB
        // Guards the test itself: if the holder's limit rose above this picture's size, the
        // refusal checked below would no longer prove anything.
        QVERIFY(qint64(side) * side * 4 > qint64(ImageEx::allocationLimitMb) * 1024 * 1024);
        const QByteArray bomb = zeroPng(side, side);
        // The input stays under 1 MB, so any large rise in peak memory comes from decoding, not
        // from the bytes.
        QVERIFY(bomb.size() < 1024 * 1024);
        const long before = peakRssKb();
        QVERIFY(!ImageEx::decodePicture(bomb).has_value());
        // Decoding the whole picture would add about 269 MB to the peak; 64 MB of slack leaves
        // room for the reader's own buffers.
        QVERIFY2(
            peakRssKb() - before < 64 * 1024, "the picture was allocated before it was refused");

        // The same kind of picture within the limit decodes.
        const auto small = ImageEx::decodePicture(zeroPng(300, 200));
        QVERIFY(small.has_value());
        QCOMPARE(small->frames.first().size(), QSize(300, 200));
    }

    void crop_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QSize>("request");
        QTest::addColumn<int>("times");
        QTest::addColumn<QRect>("kept"); // in the source's coordinates

        // The rows expect the crop to drop the top 120 rows and keep the requested width and
        // height from the left, clamped to what remains; a picture of 120 rows or fewer keeps only
        // its last row, e.g. 100 rows give QRect(0, 99, 540, 1).
        QTest::newRow("own size of 540x660")
            << rowCoded(540, 660) << QSize(540, 660) << 1 << QRect(0, 120, 540, 540);
        QTest::newRow("twice on 540x660")
            << rowCoded(540, 660) << QSize(540, 660) << 2 << QRect(0, 240, 540, 420);
        QTest::newRow("100 rows high keeps the last")
            << rowCoded(540, 100) << QSize(540, 100) << 1 << QRect(0, 99, 540, 1);
        QTest::newRow("121 rows high")
            << rowCoded(30, 121) << QSize(30, 121) << 1 << QRect(0, 120, 30, 1);
        QTest::newRow("one row") << rowCoded(30, 1) << QSize(30, 1) << 1 << QRect(0, 0, 30, 1);
        QTest::newRow("wider than the picture")
            << rowCoded(300, 400) << QSize(1000, 50) << 1 << QRect(0, 120, 300, 50);
        QTest::newRow("taller than the picture")
            << rowCoded(300, 400) << QSize(100, 5000) << 1 << QRect(0, 120, 100, 280);
        QTest::newRow("palette picture") << rowCoded(540, 660, QImage::Format_Indexed8)
                                         << QSize(540, 660) << 1 << QRect(0, 120, 540, 540);
        QTest::newRow("picture with alpha") << rowCoded(64, 200, QImage::Format_ARGB32)
                                            << QSize(64, 200) << 1 << QRect(0, 120, 64, 80);
    }

    void crop()
    {
        QFETCH(QImage, source);
        QFETCH(QSize, request);
        QFETCH(int, times);
        QFETCH(QRect, kept);

        // Held in an optional so the holder can be destroyed below while result and shown are
        // still checked.
        std::optional<ImageEx> image(std::in_place, http);
        const QByteArray bytes = encoded(source, "png");
        image->setNetworkBytes(bytes);
        image->decode();
        // The decoded format is read before cropping, because the crop must keep it.
        const QImage::Format format = image->image()->frames.first().format();
        for (int i = 0; i < times; ++i)
            QVERIFY(image->imageCrop(i == 0 ? request.width() : image->width(),
                i == 0 ? request.height() : image->height()));

        QCOMPARE(image->width(), kept.width());
        QCOMPARE(image->height(), kept.height());
        const QImage result = image->image()->frames.first();
        // Indexed sources are converted with their own colour table, so palette pictures compare
        // pixel for pixel.
        const QImage expected = source.copy(kept).convertToFormat(format, source.colorTable());
        QCOMPARE(result.format(), format);
        QCOMPARE(result, expected);
        QCOMPARE(image->networkBytes(), std::optional<QByteArray>(bytes));

        // The PNG holds exactly the kept pixels, and so does what is shown.
        QImage fromPng;
        QVERIFY(fromPng.loadFromData(image->bufferAsPng(), "PNG"));
        QVERIFY(samePixels(fromPng, expected));
        const QImage shown = image->imageAsPng();
        QVERIFY(samePixels(shown, expected));
        // Both outlive the next download's picture and the holder itself.
        image->setNetworkBytes(encoded(rowCoded(8, 8), "png"));
        image->decode();
        image.reset();
        QCOMPARE(result, expected);
        QVERIFY(samePixels(shown, expected));
    }

    void cropErrors()
    {
        ImageEx image(http);
        // Cropping before anything was decoded throws NoPictureError.
        QVERIFY_THROWS_EXCEPTION(NoPictureError, image.imageCrop(540, 660));

        image.setNetworkBytes(encoded(rowCoded(40, 200), "png"));
        image.decode();
        // A zero or negative side throws invalid_argument, and the checks after it show the
        // picture keeps its 40 x 200 size.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, image.imageCrop(0, 200));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, image.imageCrop(40, -1));
        QCOMPARE(image.width(), 40);
        QCOMPARE(image.height(), 200);
    }

    void animatedGif()
    {
        ImageEx image(http);
        image.setNetworkBytes(gifFixture());
        image.decode();
        QVERIFY(image.hasImage());
        const Picture &picture = *image.image();
        QCOMPARE(picture.delaysMs, QList<int>({ 100, 200, 300 }));
        QCOMPARE(picture.loopCount, 3); // the fixture asks for two repeats
        // Frame k: top row colour k, bottom row colour k + 1 (red, green, blue).
        const QList<QRgb> colors { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(picture.frames.at(k).pixel(3, 0), colors.at(k));
            QCOMPARE(picture.frames.at(k).pixel(0, 1), colors.at((k + 1) % 3));
        }

        // Every frame alike, in order: the bottom row of each stays.
        QVERIFY(image.imageCrop(image.width(), image.height()));
        QCOMPARE(image.image()->frames.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(image.image()->frames.at(k).size(), QSize(4, 1));
            // After the crop only the bottom row remains, so each frame holds the colour its old
            // bottom row had.
            QCOMPARE(image.image()->frames.at(k).pixel(2, 0), colors.at((k + 1) % 3));
        }
    }

    void download_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QSize>("size");

        const QByteArray png = encoded(rowCoded(630, 700), "png");
        const QByteArray html = "<html><body>Service unavailable</body></html>";
        QTest::newRow("200 with a png")
            << 200 << QByteArray("image/png") << png << true << QSize(630, 700);
        QTest::newRow("png sent as text/html")
            << 200 << QByteArray("text/html") << png << true << QSize(630, 700);
        // A 200 answer replaces the bytes even when they are no picture: flag is true, but nothing
        // is shown.
        QTest::newRow("200 with an html page")
            << 200 << QByteArray("text/html") << html << true << QSize(0, 0);
        // Rows with a non-200 status expect flag false, no exception, and the earlier 100 x 50
        // picture and bytes kept.
        QTest::newRow("404 keeps the earlier picture")
            << 404 << QByteArray("text/html") << html << false << QSize(100, 50);
        QTest::newRow("503 keeps the earlier picture")
            << 503 << QByteArray() << QByteArray() << false << QSize(100, 50);
        QTest::newRow("201 is no success")
            << 201 << QByteArray("image/png") << png << false << QSize(100, 50);
    }

    void download()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, flag);
        QFETCH(QSize, size);

        LocalServer server;
        QVERIFY(server.isListening());
        const QByteArray earlier = encoded(rowCoded(100, 50), "png");
        server.answers["/earlier.php"] = { 200, "image/png", earlier };
        server.answers["/mgram_pict.php"] = { status, contentType, body };

        ImageEx image(http);
        const LoadOutcome first = load(image, server.url("/earlier.php"));
        QVERIFY(first.flag);
        QCOMPARE(image.width(), 100);

        // The query string is part of the request but not of the server's lookup.
        const LoadOutcome outcome = load(image, server.url("/mgram_pict.php?row=339&col=241"));
        QCOMPARE(outcome.otherError, QString());
        QVERIFY(!outcome.httpError);
        QCOMPARE(outcome.flag, flag);
        QCOMPARE(image.networkBytes(), std::optional<QByteArray>(flag ? body : earlier));
        QCOMPARE(QSize(image.width(), image.height()), size);
        QCOMPARE(image.hasImage(), !size.isEmpty());
        if (!image.hasImage())
            QVERIFY_THROWS_EXCEPTION(NoPictureError, image.bufferAsPng());
    }

    void firstDownloadNotFound()
    {
        LocalServer server;
        ImageEx image(http);
        // The server has no answers, so the request gets its 404 page.
        const LoadOutcome outcome = load(image, server.url("/missing.php"));
        QVERIFY(!outcome.flag);
        QVERIFY(!outcome.httpError);
        QVERIFY(!image.networkBytes().has_value());
        QVERIFY(!image.hasImage());
    }

    void failedRequest_data()
    {
        QTest::addColumn<QString>("address");

        // Listening and then closing yields a port that was free a moment ago, so a connection to
        // it is expected to be refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/p.php").arg(port);
        // The space and the '%zz' escape keep this address from parsing as a valid URL.
        QTest::newRow("address does not parse") << QStringLiteral("http://127.0.0.1:80/a b%zz");
        QTest::newRow("relative address") << QStringLiteral("mgram_pict.php");
    }

    void failedRequest()
    {
        QFETCH(QString, address);

        LocalServer server;
        const QByteArray earlier = encoded(rowCoded(100, 50), "png");
        server.answers["/earlier.php"] = { 200, "image/png", earlier };
        ImageEx image(http);
        QVERIFY(load(image, server.url("/earlier.php")).flag);

        const LoadOutcome outcome = load(image, address);
        // These rows expect HttpError, with the earlier bytes and size left as they were.
        QVERIFY(outcome.httpError);
        QCOMPARE(outcome.otherError, QString());
        QCOMPARE(image.networkBytes(), std::optional<QByteArray>(earlier));
        QCOMPARE(image.width(), 100);
        QCOMPARE(image.height(), 50);
    }
};

// The tests need no window, so a core application runs them.
QTEST_GUILESS_MAIN(TestImageEx)
#include "tst_imageex.moc"
