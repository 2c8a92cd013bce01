#include "forecast/forecastview.h"

#include "base/log.h"

#include <QLocale>

namespace skyfold {

ForecastView::ForecastView(QObject *parent)
    : QObject(parent)
{ }

ForecastView::Look ForecastView::look() const
{
    return m_look;
}

QString ForecastView::pictureSource() const
{
    if (m_picture.image.isNull())
        return QString();
    return QStringLiteral("image://forecast/%1").arg(m_pictureSerial);
}

void ForecastView::rebuild()
{
    ++m_zoomSerial;
    emit zoomSerialChanged();
    refreshLook();
}

void ForecastView::showPicture(const ForecastPicture &picture)
{
    m_result = Result::Picture;
    m_picture = picture;
    ++m_pictureSerial;
    emit pictureChanged();
    refreshLook();
}

void ForecastView::showError()
{
    m_result = Result::Error;
    refreshLook();
}

void ForecastView::clearResult()
{
    m_result = Result::None;
    m_picture = {};
    ++m_pictureSerial;
    emit pictureChanged();
    refreshLook();
}

void ForecastView::refreshLook()
{
    // A picture is shown as soon as it is had: settings that replace its
    // template later rebuild the page, which brings the picture anew.
    Look look = Look::Waiting;
    if (m_result == Result::Picture)
        look = Look::Finished;
    else if (m_result == Result::Error)
        look = Look::Error;
    if (look == Look::Finished)
        buildFinishedLook();
    if (look != m_look) {
        m_look = look;
        emit lookChanged();
    }
}

QString ForecastView::maskFor(qint64 imageWidth)
{
    switch (imageWidth) {
    case 540:
        return QStringLiteral("assets/images/mgram_mask_540.png");
    case 630:
        return QStringLiteral("assets/images/mgram_mask_630.png");
    default:
        return QStringLiteral("assets/images/transp_mask.png");
    }
}

double ForecastView::verticalAmendmentFor(bool cropped, qint64 imageHeight)
{
    return cropped ? 0.0 : double(imageHeight) / 120.0;
}

void ForecastView::buildFinishedLook()
{
    m_twoFingers = false;
    // The picture on screen decides, not adsRemoved or the sizes of a later
    // download: a crop command or a failed reload since it was made must not
    // shift its mask.
    // A picture we drew has no band for the mask to skip.
    m_verticalAmendment
        = verticalAmendmentFor(m_picture.cropped || m_picture.drawn, m_picture.sourceSize.height());
    QString amendment = QString::number(m_verticalAmendment, 'g', QLocale::FloatingPointShortest);
    if (!amendment.contains(QLatin1Char('.')) && !amendment.contains(QLatin1Char('e')))
        amendment += QStringLiteral(".0");
    debugPrintEx(QStringLiteral("-> verticalAmendment = ") + amendment);
    m_maskAsset = maskFor(m_picture.sourceSize.width());
    debugPrintEx(QStringLiteral("-> Mask: ") + m_maskAsset);
    emit finishedLookChanged();
}

void ForecastView::interactionStarted(int pointerCount)
{
    if (pointerCount == 2)
        m_twoFingers = true;
}

void ForecastView::interactionUpdated(int pointerCount)
{
    if (pointerCount == 2)
        m_twoFingers = true;
}

void ForecastView::interactionEnded(double, double velocityY, double scaleVelocity)
{
    if (m_twoFingers && scaleVelocity != 0.0) {
        if (velocityY > reloadSwipeVelocity) {
            emit reloadRequested();
            debugPrintEx(QStringLiteral(">>> Swipe Down (Reload) <<<"));
        } else {
            debugPrintEx(QStringLiteral(">>> Swipe Down <<<"));
        }
    }
    m_twoFingers = false;
}

} // namespace skyfold
