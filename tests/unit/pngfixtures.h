/*
 * Builds test pictures and raw PNG chunks, and reads chunks back. pngChunk and parseChunks share
 * one layout: a big-endian length, a four-byte type, the data, then a CRC-32 over the type and
 * data.
 */
#pragma once

// Pictures and PNG chunks for the tests of the picture holder and of the PNG
// encoder.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <zlib.h>

namespace skyfold::test {

// A picture in which every row can be told apart, so a crop shows which old
// row became its first.
inline QImage rowCoded(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Index (x + 3y) mod 256 shifts by 3 from row to row, so the first 256 rows all differ; row 1
    // starts at index 3.
    if (format == QImage::Format_Indexed8) {
        QImage image(width, height, format);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 255 - i, (i * 37) & 0xFF));
        image.setColorTable(table);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, uint((x + 3 * y) & 0xFF));
        return image;
    }
    // Red holds the low byte of y and blue the low byte of x; at y = 300, red is 44 and green is
    // 40 plus x / 256.
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(y & 0xFF, (y >> 8) * 40 + (x >> 8), x & 0xFF, 200));
    return image;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out.append(type, 4).append(data);
    // The CRC covers the four type bytes and the data, but not the length in front of them.
    const uLong crc
        = crc32(0, reinterpret_cast<const Bytef *>(out.constData() + 4), uInt(data.size() + 4));
    QByteArray tail(4, '\0');
    qToBigEndian(quint32(crc), tail.data());
    return out + tail;
}

// Converting both sides to ARGB32 lets pictures with different formats compare equal when their
// pixels match.
inline bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

struct Chunk
{
    QByteArray type;
    QByteArray data;
    bool crcValid = false;
};

inline QList<Chunk> parseChunks(const QByteArray &png)
{
    QList<Chunk> chunks;
    // Starts after the eight-byte signature and stops at the first chunk that would run past the
    // end; a wrong CRC only clears crcValid.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (pos + 12 + qsizetype(length) > png.size())
            break;
        Chunk c { png.mid(pos + 4, 4), png.mid(pos + 8, length) };
        const uLong crc
            = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + pos + 4), length + 4);
        c.crcValid = quint32(crc) == qFromBigEndian<quint32>(png.constData() + pos + 8 + length);
        chunks.append(c);
        pos += 12 + length;
    }
    return chunks;
}

// The offset must leave four readable bytes (two for u16).
inline quint32 u32(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

inline quint16 u16(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint16>(data.constData() + offset);
}

} // namespace skyfold::test
