#pragma once

#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// Where and how the mask is drawn over its child: stretched from a vertical
// offset down to the bottom edge of the box, source over what lies beneath.
class BlendModePainter
{
public:
    BlendModePainter(QImage image, QPainter::CompositionMode blendMode, double verticalAmendment)
        : image(std::move(image))
        , blendMode(blendMode)
        , verticalAmendment(verticalAmendment)
    { }

    // The destination of the mask in a box of the given size.
    static QRectF destination(QSizeF size, double verticalAmendment);
    QRectF destination(QSizeF size) const { return destination(size, verticalAmendment); }

    QImage image;
    QPainter::CompositionMode blendMode;
    double verticalAmendment;
};

// Draws the mask over its child. The mask is a texture of its own, sampled
// with the same filtering as the picture under it, so its captions stay as
// sharp as the picture's labels at every zoom. The mask is decoded once per
// path and screen ratio: on a screen of a ratio above 1 its @2x variant
// beside it, when there is one, as Qt's Image does; until the first is
// decoded the child stays hidden.
class BlendModeWidget : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString maskAsset READ maskAsset WRITE setMaskAsset NOTIFY maskAssetChanged)
    Q_PROPERTY(double verticalAmendment READ verticalAmendment WRITE setVerticalAmendment NOTIFY
            verticalAmendmentChanged)
    Q_PROPERTY(QQuickItem *child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(bool maskReady READ maskReady NOTIFY maskReadyChanged)
    Q_PROPERTY(bool mipmap READ mipmap WRITE setMipmap NOTIFY mipmapChanged)
    Q_CLASSINFO("DefaultProperty", "child")

public:
    explicit BlendModeWidget(QQuickItem *parent = nullptr);

    QString maskAsset() const { return m_maskAsset; }
    void setMaskAsset(const QString &path);
    double verticalAmendment() const { return m_verticalAmendment; }
    void setVerticalAmendment(double amendment);
    QQuickItem *child() const { return m_child; }
    void setChild(QQuickItem *child);
    bool maskReady() const { return !m_mask.isNull(); }
    const QImage &mask() const { return m_mask; }
    bool mipmap() const { return m_mipmap; }
    void setMipmap(bool mipmap);

    // Starts decoding a mask on the thread pool, so that it is ready when a
    // picture that needs it arrives; the widget that next loads that mask
    // at that ratio takes it over, as the very same pixels.
    static QFuture<QImage> decodeAhead(const QString &path, qreal devicePixelRatio);

signals:
    void maskAssetChanged();
    void verticalAmendmentChanged();
    void childChanged();
    void maskReadyChanged();
    void mipmapChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    // 2 on a screen of a ratio above 1, where the @2x variant is drawn for.
    int wantedRatio() const;
    void loadMask();
    void applyMask(const QImage &decoded, const QString &path, int ratio);
    void showChild();

    QString m_maskAsset;
    QString m_loadedAsset;
    int m_loadedRatio = 0;
    QMetaObject::Connection m_screenChange;
    double m_verticalAmendment = 0;
    QPointer<QQuickItem> m_child;
    QImage m_mask;
    bool m_mipmap = false;
    bool m_textureStale = true;
    int m_loadSerial = 0;
};

} // namespace skyfold
