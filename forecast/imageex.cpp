#include "forecast/imageex.h"

#include "base/http.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>

namespace skyfold {

namespace {

// The service's advertising band.
constexpr int adsBandRows = 120;

// Only the toolkit reads the PNG, and it is written on every read of
// bufferAsPng, so speed beats size. Qt maps its writer's 0..100 compression
// onto zlib's levels 0..9; 11 is level 1, the fastest that still compresses.
constexpr int fastPngCompression = 11;

// The most a stored deflate block holds.
constexpr int storedBlockBytes = 65535;

constexpr qint64 allocationLimitBytes = qint64(ImageEx::allocationLimitMb) * 1024 * 1024;

// Vector formats (SVG) would be rendered at a size of their own choosing and
// icons hold several unrelated pictures; neither is a forecast.
bool isRasterFormat(const QByteArray &format)
{
    static const std::array<QByteArrayView, 11> formats { "png", "jpeg", "jpg", "gif", "bmp",
        "webp", "tiff", "tif", "pbm", "pgm", "ppm" };
    return std::find(formats.begin(), formats.end(), QByteArrayView(format)) != formats.end();
}

// libjpeg and Qt's GIF reader fill a truncated picture with blank pixels and
// report success, which would show a forecast with blank panels as if it were
// whole; Qt's PNG reader fails by itself. A whole GIF ends with its trailer.
// Entropy-coded JPEG data never holds FF D9 or FF DA, so a whole JPEG has its
// end marker after the last start-of-scan.
bool isComplete(const QByteArray &format, const QByteArray &bytes)
{
    if (format == "gif")
        return bytes.endsWith(';');
    if (format == "jpeg") {
        const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
        const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
        return end >= 0 && end > lastScan;
    }
    return true;
}

qint64 frameBytes(QSize size, QImage::Format format)
{
    const int bits
        = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64(size.width()) * size.height() * std::max(bits / 8, 1);
}

bool hasColorTable(QImage::Format format)
{
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB;
}

// Frames of one picture must share size and pixel format. Qt composes
// animation frames on the full canvas already; this covers decoders that
// do not, by turning every frame into a full ARGB32 canvas.
void conformFrames(QList<QImage> &frames)
{
    const QImage &first = frames.first();
    const bool alike = std::all_of(frames.begin(), frames.end(), [&first](const QImage &f) {
        return f.size() == first.size() && f.format() == first.format()
            && f.colorTable() == first.colorTable();
    });
    if (alike)
        return;
    QSize canvas;
    for (const QImage &f : frames)
        canvas = canvas.expandedTo(f.size());
    for (QImage &f : frames) {
        QImage full(canvas, QImage::Format_ARGB32);
        full.fill(Qt::transparent);
        QPainter painter(&full);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, f);
        painter.end();
        f = full;
    }
}

void releaseFrame(void *frame)
{
    delete static_cast<QImage *>(frame);
}

// The crop keeps whole rows from column 0, so its pixels already lie in the
// source frame's memory as a picture of their own: the new frame reads them
// there and keeps the source alive, which spares a copy of every pixel (and
// the page faults of fresh memory) on each retrieval. Writing to either frame
// detaches it as for any shared QImage.
QImage cropSharingPixels(const QImage &frame, const QRect &rect)
{
    Q_ASSERT(rect.x() == 0 && frame.rect().contains(rect));
    auto *source = new QImage(frame);
    QImage view(source->constScanLine(rect.y()), rect.width(), rect.height(),
        source->bytesPerLine(), source->format(), releaseFrame, source);
    if (view.isNull()) {
        delete source;
        return {};
    }
    // What QImage::copy carries over besides the pixels.
    view.setColorTable(frame.colorTable());
    view.setDevicePixelRatio(frame.devicePixelRatio());
    view.setDotsPerMeterX(frame.dotsPerMeterX());
    view.setDotsPerMeterY(frame.dotsPerMeterY());
    view.setOffset(frame.offset());
    view.setColorSpace(frame.colorSpace());
    for (const QString &key : frame.textKeys())
        view.setText(key, frame.text(key));
    return view;
}

// What the libpng writer needs; plain data, because libpng reports errors by
// longjmp, which must not skip a destructor.
struct PngRows
{
    // Rows in RGB888, RGBA8888, Grayscale8, Indexed8, or in Qt's 32-bit
    // (A)RGB words, which libpng reorders itself so that no converted copy
    // of the picture is made.
    const QImage *image = nullptr;
    enum { Bytes, Rgb32, Argb32 } layout = Bytes;
    int colorType = PNG_COLOR_TYPE_RGB;
    png_color palette[256] = {};
    png_byte paletteAlpha[256] = {};
    int paletteAlphaCount = 0;
};

void appendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) { }

// Qt's PNG writer lets libpng try every row filter on every row, which makes
// it several times slower than the whole rest of the pipeline. Even zlib's
// fastest level spends about 2 ms on a 540 x 540 chart, as long as its whole
// decode, so the rows go unfiltered into stored deflate blocks: a PNG that
// every reader takes, written at the speed of a copy. Only the toolkit reads
// it back, and it reads stored blocks faster too.
bool writePng(const PngRows &rows, QByteArray *out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToBuffer, flushNothing);
    png_set_compression_level(png, Z_NO_COMPRESSION);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Large IDAT chunks: fewer calls to append, fewer chunk headers.
    png_set_compression_buffer_size(png, storedBlockBytes);
    const QImage &image = *rows.image;
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        rows.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (rows.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, rows.palette, 256);
        if (rows.paletteAlphaCount > 0)
            png_set_tRNS(png, info, rows.paletteAlpha, rows.paletteAlphaCount, nullptr);
    }
    png_write_info(png, info);
    // The whole stream in one allocation: the rows, a filter byte each, and
    // a few bytes of framing per stored block and chunk.
    const qint64 raw = qint64(image.height()) * (qint64(png_get_rowbytes(png, info)) + 1);
    out->reserve(out->size() + raw + raw / storedBlockBytes * 32 + 64);
    if (rows.layout != PngRows::Bytes) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        if (rows.layout == PngRows::Rgb32)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
        if (rows.layout == PngRows::Rgb32)
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        else
            png_set_swap_alpha(png);
#endif
    }
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

QByteArray encodeWithQt(const QImage &frame)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(fastPngCompression);
    if (!writer.write(frame))
        throw std::runtime_error("PNG encoding failed: " + writer.errorString().toStdString());
    return bytes;
}

bool hasDeepChannels(QImage::Format format)
{
    const QPixelFormat pixel = QImage::toPixelFormat(format);
    return pixel.redSize() > 8 || pixel.greenSize() > 8 || pixel.blueSize() > 8
        || pixel.alphaSize() > 8;
}

QByteArray encodePng(const QImage &frame)
{
    // More than eight bits a channel would be lost by the 8-bit writer.
    if (hasDeepChannels(frame.format()))
        return encodeWithQt(frame);

    PngRows rows;
    QImage converted;
    switch (frame.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        converted = frame.convertToFormat(QImage::Format_Indexed8);
        rows.colorType = PNG_COLOR_TYPE_PALETTE;
        // A full palette keeps every index valid, whatever the colour table's length.
        const QList<QRgb> table = converted.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            const QRgb c = table.at(i);
            rows.palette[i] = { png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c)) };
            rows.paletteAlpha[i] = png_byte(qAlpha(c));
            if (qAlpha(c) != 255)
                rows.paletteAlphaCount = i + 1;
        }
        break;
    }
    case QImage::Format_Grayscale8:
        converted = frame;
        rows.colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case QImage::Format_RGB32:
        converted = frame;
        rows.layout = PngRows::Rgb32;
        rows.colorType = PNG_COLOR_TYPE_RGB;
        break;
    case QImage::Format_ARGB32:
        converted = frame;
        rows.layout = PngRows::Argb32;
        rows.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    default:
        if (frame.hasAlphaChannel()) {
            converted = frame.convertToFormat(QImage::Format_RGBA8888);
            rows.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        } else {
            converted = frame.convertToFormat(QImage::Format_RGB888);
            rows.colorType = PNG_COLOR_TYPE_RGB;
        }
    }
    rows.image = &converted;
    QByteArray bytes;
    if (converted.isNull() || !writePng(rows, &bytes))
        throw std::runtime_error("PNG encoding failed");
    return bytes;
}

// Pixel layouts that encodePng writes as they are and that Qt's PNG reader
// returns in the same layout, colour for colour.
bool writesUnchanged(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        return true;
    default:
        return false;
    }
}

struct PngChunk
{
    QByteArray type;
    QByteArray data;
};

QList<PngChunk> splitPng(const QByteArray &png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        throw std::runtime_error("Not a PNG stream");
    QList<PngChunk> chunks;
    qsizetype pos = signature.size();
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (length > quint32(png.size() - pos - 12))
            throw std::runtime_error("Truncated PNG chunk");
        chunks.append({ png.mid(pos + 4, 4), png.mid(pos + 8, length) });
        pos += 12 + qsizetype(length);
    }
    return chunks;
}

void appendU32(QByteArray &out, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    out.append(raw, 4);
}

void appendU16(QByteArray &out, quint16 value)
{
    char raw[2];
    qToBigEndian(value, raw);
    out.append(raw, 2);
}

void appendChunk(QByteArray &out, QByteArrayView type, const QByteArray &data)
{
    appendU32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type);
    out.append(data);
    const uLong crc = crc32(
        0L, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(data.size() + 4));
    appendU32(out, quint32(crc));
}

QByteArray frameControl(quint32 sequence, QSize size, int delayMs)
{
    QByteArray data;
    appendU32(data, sequence);
    appendU32(data, quint32(size.width()));
    appendU32(data, quint32(size.height()));
    appendU32(data, 0); // x offset
    appendU32(data, 0); // y offset
    appendU16(data, quint16(std::clamp(delayMs, 0, 0xFFFF)));
    appendU16(data, 1000); // delay in milliseconds
    // Every frame is a whole canvas: nothing to dispose of, nothing to blend.
    data.append('\0'); // APNG_DISPOSE_OP_NONE
    data.append('\0'); // APNG_BLEND_OP_SOURCE
    return data;
}

} // namespace

ImageEx::ImageEx(HttpClient &http)
    : m_http(http)
{ }

QCoro::Task<bool> ImageEx::loadNetworkImage(const QString &address, CancelToken *token)
{
    const bool loaded = co_await _loadNetworkImage(address, token);
    // Stored and decoded in one go, so no other load's step falls between.
    if (loaded)
        decode();
    co_return loaded;
}

QCoro::Task<bool> ImageEx::_loadNetworkImage(const QString &address, CancelToken *token)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw HttpError(("Invalid URL: " + url.errorString()).toStdString());
    const HttpResponse response = co_await m_http.get(url, token);
    m_lastStatus = response.status;
    if (response.status != 200)
        co_return false;
    m_networkBytes = response.body;
    co_return true;
}

void ImageEx::decode()
{
    m_image = m_networkBytes ? decodePicture(*m_networkBytes) : std::nullopt;
    m_sourceSize = QSize(width(), height());
    m_cropped = false;
    m_drawn = false;
}

void ImageEx::setDrawnPicture(const QImage &image, std::shared_ptr<const hours::HourTable> hours)
{
    if (image.isNull())
        throw std::invalid_argument("A drawn picture must have pixels");
    m_image = Picture { { image }, { 0 }, 0 };
    m_sourceSize = image.deviceIndependentSize().toSize();
    m_cropped = false;
    m_drawn = true;
    m_hours = std::move(hours);
}

std::optional<Picture> ImageEx::decodePicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The service's pictures are PNG. Named as such, they go straight to
    // Qt's own decoder; a reader left to tell by the content would load and
    // ask every image plugin first.
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    QImageReader reader(&buffer, png ? QByteArrayLiteral("png") : QByteArray());
    if (png)
        reader.setAutoDetectImageFormat(false);
    else
        reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !isRasterFormat(reader.format())
        || !isComplete(reader.format(), bytes))
        return std::nullopt;
    // The header's size is known before any pixel is allocated.
    const QSize size = reader.size();
    if (size.isValid() && frameBytes(size, reader.imageFormat()) > allocationLimitBytes)
        return std::nullopt;

    Picture picture;
    qint64 total = 0;
    do {
        if (picture.frames.size() == maxFrames)
            return std::nullopt;
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            return std::nullopt;
        total += frame.sizeInBytes();
        if (total > allocationLimitBytes)
            return std::nullopt;
        picture.frames.append(frame);
        picture.delaysMs.append(
            reader.supportsAnimation() ? std::max(reader.nextImageDelay(), 0) : 0);
    } while (reader.supportsAnimation() && reader.canRead());

    conformFrames(picture.frames);
    // Qt counts repeats after the first play (-1 for ever); a picture counts
    // plays (0 for ever).
    const int repeats = reader.loopCount();
    picture.loopCount = repeats < 0 ? 0 : repeats + 1;
    return picture;
}

int ImageEx::width() const
{
    return m_image ? m_image->width() : 0;
}

int ImageEx::height() const
{
    return m_image ? m_image->height() : 0;
}

Result<void> ImageEx::imageCrop(int width, int height)
{
    if (!m_image)
        throw NoPictureError();
    if (width < 1 || height < 1)
        throw std::invalid_argument("A crop must keep at least one pixel");
    const int x = 0;
    const int y = std::min(adsBandRows, m_image->height() - 1);
    const QRect rect(
        x, y, std::min(width, m_image->width() - x), std::min(height, m_image->height() - y));

    QList<QImage> frames;
    frames.reserve(m_image->frames.size());
    for (const QImage &frame : std::as_const(m_image->frames)) {
        QImage cropped = cropSharingPixels(frame, rect);
        if (cropped.isNull())
            return failure(QStringLiteral("No memory for the cropped picture"));
        frames.append(std::move(cropped));
    }
    m_image->frames = std::move(frames);
    m_cropped = true;
    return {};
}

QByteArray ImageEx::bufferAsPng() const
{
    if (!m_image)
        throw NoPictureError();
    return encodeAnimatedPng(*m_image);
}

QImage ImageEx::imageAsPng() const
{
    const QByteArray png = bufferAsPng();
    // A still PNG holds these very pixels in a layout that Qt's reader gives
    // back unchanged, so they are shown without decoding it again.
    const QImage &first = m_image->frames.first();
    if (m_image->frames.size() == 1 && writesUnchanged(first.format()))
        return first;
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        throw std::runtime_error("The encoded PNG does not decode");
    image.setDevicePixelRatio(m_image->frames.first().devicePixelRatio());
    return image;
}

ForecastPicture ImageEx::picture() const
{
    // A picture we drew is already what its PNG would decode to; the round
    // trip would only cost the user-interface thread time at 2x.
    if (m_drawn)
        return ForecastPicture { m_image->frames.first(), m_sourceSize, false, true, false,
            m_hours };
    return ForecastPicture { imageAsPng(), m_sourceSize, m_cropped, m_drawn };
}

QByteArray encodeAnimatedPng(const Picture &picture)
{
    if (picture.frames.isEmpty())
        throw NoPictureError();
    if (picture.frames.size() == 1)
        return encodePng(picture.frames.first());

    // All frames share one header and one palette; colour tables may differ
    // between frames, so indexed frames are written as true colour.
    QList<QList<PngChunk>> encoded;
    for (const QImage &frame : picture.frames) {
        encoded.append(splitPng(encodePng(
            hasColorTable(frame.format()) ? frame.convertToFormat(QImage::Format_ARGB32) : frame)));
    }
    const auto headerOf = [](const QList<PngChunk> &chunks) {
        QByteArray header;
        for (const PngChunk &c : chunks) {
            if (c.type == "IHDR" || c.type == "PLTE" || c.type == "tRNS")
                header += c.type + c.data;
        }
        return header;
    };
    const QByteArray firstHeader = headerOf(encoded.first());
    for (const QList<PngChunk> &chunks : std::as_const(encoded)) {
        if (headerOf(chunks) != firstHeader)
            throw std::runtime_error("Frames differ in their PNG header");
    }

    const auto isData = [](const PngChunk &c) { return c.type == "IDAT"; };
    const QList<PngChunk> &first = encoded.first();
    const auto dataBegin = std::find_if(first.begin(), first.end(), isData);
    if (dataBegin == first.end())
        throw std::runtime_error("PNG stream without image data");

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (auto it = first.begin(); it != dataBegin; ++it) {
        appendChunk(out, it->type, it->data);
        if (it->type == "IHDR") {
            QByteArray control;
            appendU32(control, quint32(picture.frames.size()));
            appendU32(control, quint32(std::max(picture.loopCount, 0)));
            appendChunk(out, "acTL", control);
        }
    }
    // The first frame's IDAT is the default picture, so readers without
    // animation support show the first frame.
    quint32 sequence = 0;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const int delay = i < picture.delaysMs.size() ? picture.delaysMs.at(i) : 0;
        appendChunk(out, "fcTL", frameControl(sequence++, picture.frames.at(i).size(), delay));
        for (const PngChunk &c : std::as_const(encoded.at(i))) {
            if (!isData(c))
                continue;
            if (i == 0) {
                appendChunk(out, "IDAT", c.data);
            } else {
                QByteArray data;
                appendU32(data, sequence++);
                appendChunk(out, "fdAT", data + c.data);
            }
        }
    }
    for (auto it = dataBegin; it != first.end(); ++it) {
        if (!isData(*it) && it->type != "IEND")
            appendChunk(out, it->type, it->data);
    }
    appendChunk(out, "IEND", {});
    return out;
}

} // namespace skyfold
