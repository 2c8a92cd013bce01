#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace skyfold {

// A raster picture: one frame, or several for an animated source.
struct Picture
{
    QList<QImage> frames; // all of one size and pixel format
    QList<int> delaysMs; // one per frame; 0 for a still picture
    int loopCount = 0; // plays of the whole animation; 0 = forever

    int width() const { return frames.isEmpty() ? 0 : frames.first().width(); }
    int height() const { return frames.isEmpty() ? 0 : frames.first().height(); }
};

// Writes a lossless PNG, written for speed: a single frame gives a plain
// PNG, several an animated PNG (acTL / fcTL / fdAT). Throws
// std::invalid_argument for a picture without frames and std::runtime_error
// when the frames cannot be encoded alike.
QByteArray encodeAnimatedPng(const Picture &picture);

// Pixel layouts that encodeAnimatedPng writes as they are and that Qt's PNG
// reader returns in the same layout, colour for colour.
bool writesUnchanged(QImage::Format format);

} // namespace skyfold
