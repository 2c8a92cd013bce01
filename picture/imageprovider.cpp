/*
 * Hands the QML image engine the picture its view currently holds, reporting the unscaled size and
 * scaling to a requested size with the aspect ratio kept.
 */
#include "picture/imageprovider.h"

#include "picture/forecastview.h"

namespace skyfold {

ForecastImageProvider::ForecastImageProvider(ForecastView *view)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_view(view)
{ }

QImage ForecastImageProvider::requestImage(const QString &, QSize *size, const QSize &requestedSize)
{
    // Once the view is destroyed the QPointer reads null and an empty image is served.
    QImage image = m_view ? m_view->picture() : QImage();
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace skyfold
