#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// The shadow Material draws under a raised control, as a picture. Qt's own
// elevation effect renders the control into two layers through four shader
// effects on every start; this is the same sum of three soft rectangles,
// computed once on the processor, so a floating button costs one texture.
struct ElevationShadow
{
    // Where the picture lies around a control of this size, in the
    // control's logical coordinates.
    static QRectF bounds(QSizeF size, qreal radius, int elevation);
    // Premultiplied black with the shadow's coverage as alpha, drawn at the
    // device pixel ratio over bounds().
    static QImage picture(QSizeF size, qreal radius, int elevation, qreal devicePixelRatio);
};

// Draws ElevationShadow around its own box, which is the control's; the
// control's body goes over it.
class ElevationShadowItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ElevationShadow)
    Q_PROPERTY(int elevation READ elevation WRITE setElevation NOTIFY elevationChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit ElevationShadowItem(QQuickItem *parent = nullptr);

    int elevation() const { return m_elevation; }
    void setElevation(int elevation);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // The device pixel ratio the shown picture was made for; 0 before the
    // first frame.
    qreal drawnRatio() const { return m_drawnRatio; }

signals:
    void elevationChanged();
    void radiusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void invalidate();

    int m_elevation = 0;
    qreal m_radius = 0;
    bool m_textureStale = true;
    qreal m_drawnRatio = 0;
};

} // namespace skyfold
