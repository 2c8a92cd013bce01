#include "picture/imageex.h"

#include "base/http.h"
#include "picture/servicepicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <array>

namespace skyfold {

namespace {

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
    const int y = std::min(servicepicture::bandRows, m_image->height() - 1);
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

} // namespace skyfold
