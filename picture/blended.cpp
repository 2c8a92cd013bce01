#include "picture/blended.h"

#include "base/pngasset.h"

#include <QGuiApplication>
#include <QHash>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace skyfold {

QRectF BlendModePainter::destination(QSizeF size, double verticalAmendment)
{
    const double top = verticalAmendment > 0 ? size.height() / verticalAmendment : 0.0;
    return QRectF(QPointF(0, top), QPointF(size.width(), size.height()));
}

BlendModeWidget::BlendModeWidget(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void BlendModeWidget::setMipmap(bool mipmap)
{
    if (m_mipmap == mipmap)
        return;
    m_mipmap = mipmap;
    m_textureStale = true; // mipmap levels are made with the texture
    emit mipmapChanged();
    update();
}

void BlendModeWidget::setMaskAsset(const QString &path)
{
    if (m_maskAsset == path)
        return;
    m_maskAsset = path;
    emit maskAssetChanged();
    if (isComponentComplete())
        loadMask();
}

void BlendModeWidget::setVerticalAmendment(double amendment)
{
    if (qFuzzyCompare(m_verticalAmendment, amendment)
        && (m_verticalAmendment == 0) == (amendment == 0))
        return;
    m_verticalAmendment = amendment;
    emit verticalAmendmentChanged();
    update();
}

void BlendModeWidget::setChild(QQuickItem *child)
{
    if (m_child == child)
        return;
    m_child = child;
    if (m_child) {
        m_child->setParentItem(this);
        m_child->setZ(-1); // under the painted mask
    }
    showChild();
    emit childChanged();
}

void BlendModeWidget::showChild()
{
    if (m_child)
        m_child->setVisible(maskReady());
}

void BlendModeWidget::componentComplete()
{
    QQuickItem::componentComplete();
    if (!m_maskAsset.isEmpty())
        loadMask();
}

int BlendModeWidget::wantedRatio() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    return ratio > 1 ? 2 : 1;
}

namespace {

// "a/b.png" -> "a/b@2x.png"
QString atTwice(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// The mask in premultiplied pixels: its @2x variant for a ratio above 1
// when there is one, else the 1x picture; null when neither decodes.
QImage decodeMask(const QString &path, int ratio)
{
    QImage decoded;
    if (ratio > 1)
        decoded = readPngAsset(QStringLiteral(":/") + atTwice(path));
    if (decoded.isNull())
        decoded = readPngAsset(QStringLiteral(":/") + path);
    // In place: the decoded pixels are the only copy of the mask.
    decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    return decoded;
}

// Masks decoded ahead on the thread pool, each handed over once. Read and
// written on the user-interface thread only.
QHash<QString, QFuture<QImage>> &aheadOfTime()
{
    static QHash<QString, QFuture<QImage>> masks;
    return masks;
}

QString aheadKey(const QString &path, int ratio)
{
    return path + QLatin1Char('@') + QString::number(ratio);
}

} // namespace

QFuture<QImage> BlendModeWidget::decodeAhead(const QString &path, qreal devicePixelRatio)
{
    const int ratio = devicePixelRatio > 1 ? 2 : 1;
    const QString key = aheadKey(path, ratio);
    auto found = aheadOfTime().constFind(key);
    if (found != aheadOfTime().constEnd())
        return *found;
    return aheadOfTime().insert(key, QtConcurrent::run(decodeMask, path, ratio)).value();
}

void BlendModeWidget::loadMask()
{
    if (m_maskAsset == m_loadedAsset && maskReady() && wantedRatio() == m_loadedRatio)
        return;
    // A new path shows nothing until its mask is decoded; a new ratio keeps
    // the mask it has until the other is.
    if (maskReady() && m_maskAsset != m_loadedAsset) {
        m_mask = QImage();
        m_loadedAsset.clear();
        m_textureStale = true;
        emit maskReadyChanged();
        showChild();
        update();
    }
    const int serial = ++m_loadSerial;
    if (m_maskAsset.isEmpty())
        return; // no mask, and nothing decoded ahead is let go for it
    const QString path = m_maskAsset;
    // Off the first frame's path, and by then the item knows its window.
    QTimer::singleShot(0, this, [this, serial, path] {
        if (serial != m_loadSerial)
            return; // a newer path or ratio replaced this one
        const int ratio = wantedRatio();
        // A mask decoded ahead is taken over; whatever else was decoded
        // ahead was a guess that missed and is let go.
        const QFuture<QImage> ahead = aheadOfTime().take(aheadKey(path, ratio));
        aheadOfTime().clear();
        if (!ahead.isValid()) {
            applyMask(decodeMask(path, ratio), path, ratio);
            return;
        }
        QFuture<QImage>(ahead).then(this, [this, serial, path, ratio](const QImage &decoded) {
            if (serial == m_loadSerial)
                applyMask(decoded, path, ratio);
        });
    });
}

void BlendModeWidget::applyMask(const QImage &decoded, const QString &path, int ratio)
{
    if (decoded.isNull())
        return; // stays as it is: a first mask missing shows nothing of the forecast
    const bool wasReady = maskReady();
    m_mask = decoded;
    m_loadedAsset = path;
    m_loadedRatio = ratio;
    m_textureStale = true;
    if (!wasReady)
        emit maskReadyChanged();
    showChild();
    update();
}

void BlendModeWidget::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The ratio may differ in another window, on another screen (which Qt
    // 6.4 tells the window, not its items) or on a screen whose scale changed.
    const auto follow = [this] {
        if (isComponentComplete() && !m_maskAsset.isEmpty())
            loadMask();
    };
    if (change == ItemSceneChange) {
        disconnect(m_screenChange);
        if (value.window) {
            m_screenChange = connect(value.window, &QWindow::screenChanged, this, follow);
            follow();
        }
    } else if (change == ItemDevicePixelRatioHasChanged) {
        follow();
    }
}

void BlendModeWidget::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *BlendModeWidget::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_mask.isNull() || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        m_textureStale = true;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_textureStale = true;
    }
    if (m_textureStale) {
        QQuickWindow::CreateTextureOptions options = QQuickWindow::TextureHasAlphaChannel;
        if (m_mipmap)
            options |= QQuickWindow::TextureHasMipmaps;
        node->setTexture(window()->createTextureFromImage(m_mask, options));
        m_textureStale = false;
    }
    // Premultiplied pixels blended by the scene graph: source over.
    const BlendModePainter painter(
        m_mask, QPainter::CompositionMode_SourceOver, m_verticalAmendment);
    node->setRect(painter.destination(size()));
    node->setSourceRect(QRectF(m_mask.rect()));
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->setMipmapFiltering(m_mipmap ? QSGTexture::Linear : QSGTexture::None);
    return node;
}

} // namespace skyfold
