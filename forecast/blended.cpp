/*
 * Paints a decoded mask image over a child item and loads that mask from Qt resources without
 * blocking property setup. BlendModeWidget keeps the child hidden while no mask is decoded, waits
 * for componentComplete before loading, and decodes on a later event-loop turn, dropping results
 * for paths that a later setMaskAsset replaced. Each paint hands the current mask and offset to
 * BlendModePainter.
 */
#include "forecast/blended.h"

#include <QImageReader>
#include <QTimer>

namespace skyfold {

QRectF BlendModePainter::destination(QSizeF size, double verticalAmendment)
{
    // The amendment divides the height: a 600-high box with amendment 4.5 starts the mask at
    // 133.3, while zero or a negative value keeps the top edge.
    const double top = verticalAmendment > 0 ? size.height() / verticalAmendment : 0.0;
    return QRectF(QPointF(0, top), QPointF(size.width(), size.height()));
}

void BlendModePainter::paint(QPainter &canvas, QSizeF size) const
{
    if (image.isNull())
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setCompositionMode(blendMode);
    canvas.drawImage(destination(size, verticalAmendment), image, QRectF(image.rect()));
    canvas.restore();
}

BlendModeWidget::BlendModeWidget(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setMipmap(true);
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
    // The zero test makes any switch between zero and nonzero count as a change, whatever
    // qFuzzyCompare reports near zero.
    if (qFuzzyCompare(m_verticalAmendment, amendment) && (m_verticalAmendment == 0) == (amendment == 0))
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
    QQuickPaintedItem::componentComplete();
    loadMask();
}

void BlendModeWidget::loadMask()
{
    if (m_maskAsset == m_loadedAsset && maskReady())
        return;
    // A new path shows nothing until its mask is decoded.
    if (maskReady()) {
        m_mask = QImage();
        emit maskReadyChanged();
        showChild();
        update();
    }
    const int serial = ++m_loadSerial;
    const QString path = m_maskAsset;
    // The serial and a copy of the path are captured, so a callback queued for an older path
    // returns without touching the mask.
    QTimer::singleShot(0, this, [this, serial, path] {
        if (serial != m_loadSerial)
            return; // a newer path replaced this one
        QImageReader reader(QStringLiteral(":/") + path);
        QImage decoded = reader.read();
        if (decoded.isNull())
            return; // stays empty: nothing of the forecast is shown
        m_mask = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // This is recorded only on success, so the early return in loadMask skips reloading a path
        // that already decoded.
        m_loadedAsset = path;
        emit maskReadyChanged();
        showChild();
        update();
    });
}

void BlendModeWidget::paint(QPainter *painter)
{
    BlendModePainter(m_mask, QPainter::CompositionMode_SourceOver, m_verticalAmendment)
        .paint(*painter, size());
}

} // namespace skyfold
