#pragma once

#include "base/pngencoder.h"
#include "base/result.h"
#include "picture/forecastpicture.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace skyfold {

class CancelToken;
class HttpClient;

// imageCrop, bufferAsPng and imageAsPng on a holder without a picture.
class NoPictureError : public std::logic_error
{
public:
    NoPictureError()
        : std::logic_error("The holder has no picture")
    { }
};

// Holder of the forecast picture: download, decode by content, crop off the
// advertising band, encode as PNG.
class ImageEx
{
public:
    // Pictures whose decoded frames would need more memory than this, or that
    // have more frames than this, count as unrecognised.
    static constexpr int allocationLimitMb = 256;
    static constexpr int maxFrames = 1000;

    // The holder must outlive the loads it starts (it lives as long as the
    // home page's state).
    explicit ImageEx(HttpClient &http);

    // true when the download answered 200 and a decode was attempted. A
    // request that cannot be made or completed throws HttpError.
    QCoro::Task<bool> loadNetworkImage(const QString &address, CancelToken *token = nullptr);
    // The download alone: stores the body of a 200 answer in networkBytes.
    QCoro::Task<bool> _loadNetworkImage(const QString &address, CancelToken *token = nullptr);
    // The HTTP status of the last download that was answered (0 before any),
    // so that a refusal can be told.
    int lastStatus() const { return m_lastStatus; }

    // Decodes networkBytes into image (absent when no format is recognised).
    // Only raster formats count; a JPEG or GIF cut short, or a picture any
    // frame of which fails to decode, counts as unrecognised.
    void decode();
    static std::optional<Picture> decodePicture(const QByteArray &bytes);

    int width() const;
    int height() const;
    bool hasImage() const { return m_image.has_value(); }
    // The size of the picture as decoded, before any crop; for a drawn
    // picture its size in logical pixels.
    QSize sourceSize() const { return m_sourceSize; }
    bool isDrawn() const { return m_drawn; }

    // Holds a meteogram we drew instead of a downloaded one. It keeps its
    // device pixel ratio through the PNG round trip and has no band to crop;
    // networkBytes stays as the last download left it. Its hours go with it.
    void setDrawnPicture(
        const QImage &image, std::shared_ptr<const hours::HourTable> hours = nullptr);

    // Keeps the rectangle that starts at column 0, row min(servicepicture::bandRows, H - 1), of at
    // most the given size; every frame alike. Fails, the picture left as it
    // was, when the memory for the cropped frames cannot be had. Throws
    // NoPictureError, and std::invalid_argument for a size below one pixel.
    Result<void> imageCrop(int width, int height);

    // Lossless PNG of the picture; an animated PNG for several frames.
    // Throws NoPictureError.
    QByteArray bufferAsPng() const;
    // The displayable picture made from bufferAsPng, one picture pixel per
    // logical pixel (per device pixel of a drawn picture's own ratio).
    // Throws NoPictureError.
    QImage imageAsPng() const;
    // imageAsPng with the size and crop state it was made from; a drawn
    // picture as it was drawn.
    ForecastPicture picture() const;

    const std::optional<QByteArray> &networkBytes() const { return m_networkBytes; }
    const std::optional<Picture> &image() const { return m_image; }
    void setNetworkBytes(const QByteArray &bytes) { m_networkBytes = bytes; }

private:
    HttpClient &m_http;
    std::optional<QByteArray> m_networkBytes;
    std::optional<Picture> m_image;
    QSize m_sourceSize;
    bool m_cropped = false;
    bool m_drawn = false;
    std::shared_ptr<const hours::HourTable> m_hours;
    int m_lastStatus = 0;
};

} // namespace skyfold
