#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// Paints the mask over its child from a vertical offset down to the bottom
// edge, stretched to the box. The mask is decoded once per path; until it is
// decoded the child stays hidden.
class BlendModePainter
{
public:
    BlendModePainter(QImage image, QPainter::CompositionMode blendMode, double verticalAmendment)
        : image(std::move(image)), blendMode(blendMode), verticalAmendment(verticalAmendment)
    {
    }

    void paint(QPainter &canvas, QSizeF size) const;
    // The destination of the mask in a box of the given size.
    static QRectF destination(QSizeF size, double verticalAmendment);
    bool shouldRepaint(const BlendModePainter &) const { return false; }

    QImage image;
    QPainter::CompositionMode blendMode;
    double verticalAmendment;
};

class BlendModeWidget : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString maskAsset READ maskAsset WRITE setMaskAsset NOTIFY maskAssetChanged)
    Q_PROPERTY(double verticalAmendment READ verticalAmendment WRITE setVerticalAmendment NOTIFY verticalAmendmentChanged)
    Q_PROPERTY(QQuickItem *child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(bool maskReady READ maskReady NOTIFY maskReadyChanged)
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

    void paint(QPainter *painter) override;

signals:
    void maskAssetChanged();
    void verticalAmendmentChanged();
    void childChanged();
    void maskReadyChanged();

protected:
    void componentComplete() override;

private:
    void loadMask();
    void showChild();

    QString m_maskAsset;
    QString m_loadedAsset;
    double m_verticalAmendment = 0;
    QPointer<QQuickItem> m_child;
    QImage m_mask;
    int m_loadSerial = 0;
};

} // namespace skyfold
