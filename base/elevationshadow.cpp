/*
 * Renders a soft drop shadow in software and shows it as a scene-graph image. For an elevation,
 * three rectangles given by offset, blur and spread become Glow objects with a smoothstep falloff
 * at their edges. picture() samples them at each device pixel and stacks them by over-compositing
 * quantised to eight bits, giving a black image whose alpha is the coverage, and bounds() gives
 * the rectangle it spans relative to the item. ElevationShadowItem marks its texture stale on
 * elevation, radius, size or pixel-ratio changes and rebuilds it in updatePaintNode through a
 * process-wide cache.
 */
#include "base/elevationshadow.h"

#include <QCache>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace skyfold {

namespace {

struct Shadow
{
    int offset;
    int blur;
    int spread;
};

// Material's three shadows per elevation (umbra, penumbra, ambient), as Qt
// Quick Controls' Material style draws them.
constexpr std::array<std::array<Shadow, 3>, 25> shadows { {
    { { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } },
    { { { 1, 3, 0 }, { 1, 1, 0 }, { 2, 1, -1 } } },
    { { { 1, 5, 0 }, { 2, 2, 0 }, { 3, 1, -2 } } },
    { { { 1, 8, 0 }, { 3, 4, 0 }, { 3, 3, -2 } } },
    { { { 2, 4, -1 }, { 4, 5, 0 }, { 1, 10, 0 } } },
    { { { 3, 5, -1 }, { 5, 8, 0 }, { 1, 14, 0 } } },
    { { { 3, 5, -1 }, { 6, 10, 0 }, { 1, 18, 0 } } },
    { { { 4, 5, -2 }, { 7, 10, 1 }, { 2, 16, 1 } } },
    { { { 5, 5, -3 }, { 8, 10, 1 }, { 3, 14, 2 } } },
    { { { 5, 6, -3 }, { 9, 12, 1 }, { 3, 16, 2 } } },
    { { { 6, 6, -3 }, { 10, 14, 1 }, { 4, 18, 3 } } },
    { { { 6, 7, -4 }, { 11, 15, 1 }, { 4, 20, 3 } } },
    { { { 7, 8, -4 }, { 12, 17, 2 }, { 5, 22, 4 } } },
    { { { 7, 8, -4 }, { 13, 19, 2 }, { 5, 24, 4 } } },
    { { { 7, 9, -4 }, { 14, 21, 2 }, { 5, 26, 4 } } },
    { { { 8, 9, -5 }, { 15, 22, 2 }, { 6, 28, 5 } } },
    { { { 8, 10, -5 }, { 16, 24, 2 }, { 6, 30, 5 } } },
    { { { 8, 11, -5 }, { 17, 26, 2 }, { 6, 32, 5 } } },
    { { { 9, 11, -5 }, { 18, 28, 2 }, { 7, 34, 6 } } },
    { { { 9, 12, -6 }, { 19, 29, 2 }, { 7, 36, 6 } } },
    { { { 10, 13, -6 }, { 20, 31, 3 }, { 8, 38, 7 } } },
    { { { 10, 13, -6 }, { 21, 33, 3 }, { 8, 40, 7 } } },
    { { { 10, 14, -6 }, { 22, 35, 3 }, { 8, 42, 7 } } },
    { { { 11, 14, -7 }, { 23, 36, 3 }, { 9, 44, 8 } } },
    { { { 11, 15, -7 }, { 24, 38, 3 }, { 9, 46, 8 } } },
} };
// Peak opacity of the umbra, penumbra and ambient layers in that order, applied by glows().
constexpr std::array<double, 3> opacities { 0.2, 0.14, 0.12 };

// One soft rectangle: where it lies and how its coverage falls off towards
// its edges.
struct Glow
{
    QRectF rect;
    double relativeX;
    double relativeY;
    double alpha;

    Glow(QSizeF size, qreal radius, Shadow s, double alpha)
        : alpha(alpha)
    {
        // The box is the item grown by spread on every side, centred, then moved down by offset: a
        // 100x40 item with spread -1 and offset 2 gives a 98x38 box at (1, 3).
        const QSizeF box(size.width() + 2 * s.spread, size.height() + 2 * s.spread);
        const QPointF boxAt(
            (size.width() - box.width()) / 2, (size.height() - box.height()) / 2 + s.offset);
        const double glow = s.blur / 2.0;
        // The corner reach is clamped between zero and half the box's shorter side plus the glow,
        // so a large radius on a small box stops at that limit.
        const double corner
            = std::clamp(s.blur + radius, 0.0, std::min(box.width(), box.height()) / 2 + glow);
        const QSizeF extent(
            box.width() + 2 * glow + 2 * corner, box.height() + 2 * glow + 2 * corner);
        rect = QRectF(boxAt
                + QPointF((box.width() - extent.width()) / 2, (box.height() - extent.height()) / 2),
            extent);
        const double inverseSpread = 1.0 - 0.05;
        // relativeX is the fraction of the width over which the falloff rises; relativeY turns the
        // same pixel length into a fraction of the height, so both edges fade over equal distance.
        relativeX = (inverseSpread * inverseSpread * glow + 2 * corner) / extent.width();
        relativeY = relativeX * extent.width() / extent.height();
    }

    static double smoothstep(double edge, double x)
    {
        // A zero-width falloff becomes a hard step, avoiding division by zero.
        if (edge <= 0)
            return x > 0 ? 1.0 : 0.0;
        const double t = std::clamp(x / edge, 0.0, 1.0);
        return t * t * (3 - 2 * t);
    }

    // The coverage is a product of a falloff across and one down, so each
    // is worked out once per column and once per row; negative outside.
    double across(double x) const
    {
        if (x < rect.left() || x >= rect.right())
            return -1;
        const double u = (x - rect.left()) / rect.width();
        // 0.5 - |0.5 - u| is the distance to the nearer edge as a fraction: 0 at either edge, 0.5
        // in the middle.
        return smoothstep(relativeX, 0.5 - std::abs(0.5 - u));
    }
    double down(double y) const
    {
        if (y < rect.top() || y >= rect.bottom())
            return -1;
        const double v = (y - rect.top()) / rect.height();
        return smoothstep(relativeY, 0.5 - std::abs(0.5 - v));
    }
    double coverage(double across, double down) const
    {
        if (across < 0 || down < 0)
            return 0;
        const double spread = 0.05 / 2;
        // The product is stretched so values within 0.025 of either end clamp to 0 or 1, then
        // squared to soften the fade; a product of 0.5 gives m = 0.5 and coverage alpha times
        // 0.25.
        const double m = std::clamp((across * down - spread) / (1 - 2 * spread), 0.0, 1.0);
        return alpha * m * m;
    }
};

std::array<Glow, 3> glows(QSizeF size, qreal radius, int elevation)
{
    // Out-of-range elevations are clamped to the table, so -3 uses row 0 and 30 uses row 24.
    const auto &s = shadows[std::size_t(std::clamp(elevation, 0, int(shadows.size()) - 1))];
    return { Glow(size, radius, s[0], opacities[0]), Glow(size, radius, s[1], opacities[1]),
        Glow(size, radius, s[2], opacities[2]) };
}

// Eight bits per channel, as the layer the effect draws into keeps them.
double quantized(double value)
{
    // 0.5 becomes 128/255, about 0.502.
    return std::round(value * 255) / 255;
}

} // namespace

QRectF ElevationShadow::bounds(QSizeF size, qreal radius, int elevation)
{
    QRectF united;
    for (const Glow &g : glows(size, radius, elevation))
        united = united.united(g.rect);
    return united;
}

QImage ElevationShadow::picture(QSizeF size, qreal radius, int elevation, qreal devicePixelRatio)
{
    const QRectF area = bounds(size, radius, elevation);
    // On the control's own grid of device pixels, as its layer would be.
    const int left = int(std::floor(area.left() * devicePixelRatio));
    const int top = int(std::floor(area.top() * devicePixelRatio));
    const int right = int(std::ceil(area.right() * devicePixelRatio));
    const int bottom = int(std::ceil(area.bottom() * devicePixelRatio));
    QImage image(
        std::max(1, right - left), std::max(1, bottom - top), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const std::array<Glow, 3> layers = glows(size, radius, elevation);
    // Per-column and per-row falloffs are worked out once, so each pixel costs a few
    // multiplications instead of two smoothsteps per layer.
    std::array<std::vector<double>, 3> columns;
    std::array<std::vector<double>, 3> rows;
    for (std::size_t g = 0; g < layers.size(); ++g) {
        for (int x = 0; x < image.width(); ++x)
            columns[g].push_back(layers[g].across((left + x + 0.5) / devicePixelRatio));
        for (int y = 0; y < image.height(); ++y)
            rows[g].push_back(layers[g].down((top + y + 0.5) / devicePixelRatio));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double covered = 0;
            for (std::size_t g = 0; g < layers.size(); ++g) {
                const double a = quantized(
                    layers[g].coverage(columns[g][std::size_t(x)], rows[g][std::size_t(y)]));
                // Each layer is composited over the total so far, a + b(1 - a), quantised after
                // every step as an eight-bit layer would be.
                covered = quantized(a + covered * (1 - a));
            }
            line[x] = qRgba(0, 0, 0, int(std::lround(covered * 255)));
        }
    }
    return image;
}

ElevationShadowItem::ElevationShadowItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void ElevationShadowItem::setElevation(int elevation)
{
    if (m_elevation == elevation)
        return;
    m_elevation = elevation;
    emit elevationChanged();
    invalidate();
}

void ElevationShadowItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    invalidate();
}

void ElevationShadowItem::invalidate()
{
    m_textureStale = true;
    update();
}

void ElevationShadowItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a size change alters the picture; a move keeps it, since bounds are relative to the
    // item.
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void ElevationShadowItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // A screen with another pixel ratio needs a picture on its own device-pixel grid.
    if (change == ItemDevicePixelRatioHasChanged)
        invalidate();
}

QSGNode *ElevationShadowItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    // With no size or no window there is nothing to draw; returning null after deleting the old
    // node drops it from the scene.
    if (width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture yet, so it is built whatever the flag says.
        m_textureStale = true;
    }
    if (m_textureStale) {
        // Both floating buttons share one picture; windows render on
        // threads of their own.
        static QMutex lock;
        // Holds at most eight pictures at the default cost of one each, evicting the least
        // recently used.
        static QCache<QString, QImage> pictures(8);
        const QMutexLocker locked(&lock);
        const qreal ratio = window()->effectiveDevicePixelRatio();
        // The key holds every input of picture(), so items of equal size, radius and elevation at
        // one ratio share an entry.
        const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                                .arg(width())
                                .arg(height())
                                .arg(m_radius)
                                .arg(m_elevation)
                                .arg(ratio);
        if (!pictures.contains(key))
            pictures.insert(
                key, new QImage(ElevationShadow::picture(size(), m_radius, m_elevation, ratio)));
        // The reference is only used while the lock is held, until the end of this block, so
        // eviction by another thread cannot free the picture meanwhile.
        const QImage &picture = *pictures.object(key);
        node->setTexture(
            window()->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
        const QRectF area = ElevationShadow::bounds(size(), m_radius, m_elevation);
        // The rectangle starts at the same floored device-pixel corner picture() used, so texels
        // land on device pixels.
        node->setRect(
            QRectF(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio,
                picture.width() / ratio, picture.height() / ratio));
        node->setSourceRect(QRectF(picture.rect()));
        m_drawnRatio = ratio;
        m_textureStale = false;
    }
    return node;
}

} // namespace skyfold
