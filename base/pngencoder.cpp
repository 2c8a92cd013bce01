#include "base/pngencoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace skyfold {

namespace {

// Only the toolkit reads the PNG, and it is written on every read of
// bufferAsPng, so speed beats size. Qt maps its writer's 0..100 compression
// onto zlib's levels 0..9; 11 is level 1, the fastest that still compresses.
constexpr int fastPngCompression = 11;

// The most a stored deflate block holds.
constexpr int storedBlockBytes = 65535;

bool hasColorTable(QImage::Format format)
{
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB;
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

QByteArray encodeAnimatedPng(const Picture &picture)
{
    if (picture.frames.isEmpty())
        throw std::invalid_argument("A picture without frames");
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
