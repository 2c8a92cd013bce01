/*
 * Turns retrieval outcomes into what the forecast area shows: showPicture, showError and
 * clearResult set the held result and then call refreshLook, which picks the look and, for a
 * finished one, derives the mask path and vertical offset from the held picture. The picture
 * serial feeds the image-provider address so QML fetches the pixels anew, and the zoom serial lets
 * QML reset zoom state. Pointer reports set a two-finger flag that is read and cleared when the
 * gesture ends.
 */
#include "picture/forecastview.h"

#include "base/log.h"
#include "meteogram/hourvalues.h"
#include "picture/servicepicture.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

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
    // The serial makes every new picture a new address, so the image element asks the provider
    // again even for a picture of the same size.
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
    // A kept picture counts as a failed refresh only while a picture is shown; after an error, or
    // with nothing shown, it is taken as the result like any other.
    if (picture.kept && m_result == Result::Picture) {
        emit refreshFailed(QStringLiteral("Не удалось обновить прогноз, показан прежний. "
                                          "F5 — повторить"));
        refreshLook();
        return;
    }
    m_result = Result::Picture;
    m_picture = picture;
    ++m_pictureSerial;
    emit pictureChanged();
    refreshLook();
}

void ForecastView::showError(const QString &reason)
{
    m_result = Result::Error;
    // Two failures that map to the same words emit no errorTextChanged.
    if (QString text = errorMarkText(reason); text != m_errorText) {
        m_errorText = std::move(text);
        emit errorTextChanged();
    }
    refreshLook();
}

QString ForecastView::errorMarkText(const QString &reason)
{
    static const QRegularExpression status(QStringLiteral("\\bHTTP (\\d{3})\\b"));
    // The failure texts of the requests and the retrievals, by what they
    // have in common; anything else is an answer that could not be used.
    static const struct
    {
        const char *pattern;
        const char *words;
    } kinds[] = {
        { "timed out", "сервер не ответил вовремя" },
        { "size limit", "ответ сервера слишком велик" },
        { "refused|not found|unreachable|closed|resolve|network|ssl|tls|certificate",
            "нет связи с сервером" },
    };
    // Fallback words. An HTTP status wins over the kinds, and the kinds are tried in order with
    // the first match kept: "HTTP 503, timed out" gives the status words with 503.
    QString words = QStringLiteral("ответ сервера не удалось прочитать");
    if (const QRegularExpressionMatch match = status.match(reason); match.hasMatch()) {
        words = QStringLiteral("сервер ответил ") + match.captured(1);
    } else {
        // Matching ignores case, so "SSL handshake failed" falls under the third kind.
        for (const auto &kind : kinds)
            if (QRegularExpression(
                    QString::fromUtf8(kind.pattern), QRegularExpression::CaseInsensitiveOption)
                    .match(reason)
                    .hasMatch()) {
                words = QString::fromUtf8(kind.words);
                break;
            }
    }
    return QStringLiteral("Не удалось загрузить прогноз: %1. F5 — повторить").arg(words);
}

QString ForecastView::summary() const
{
    return m_picture.hours ? m_picture.hours->summary : QString();
}

int ForecastView::hourCount() const
{
    return m_picture.hours ? int(m_picture.hours->hours.size()) : 0;
}

int ForecastView::currentHour() const
{
    return m_picture.hours ? m_picture.hours->current : -1;
}

QRectF ForecastView::hourArea() const
{
    return m_picture.hours ? m_picture.hours->plotArea : QRectF();
}

int ForecastView::hourAt(qreal x) const
{
    return m_picture.hours ? m_picture.hours->hourAt(x) : -1;
}

qreal ForecastView::hourX(int hour) const
{
    return hour >= 0 && hour < hourCount() ? m_picture.hours->hours[hour].x : 0;
}

QString ForecastView::hourCard(int hour) const
{
    return hour >= 0 && hour < hourCount() ? m_picture.hours->hours[hour].card : QString();
}

void ForecastView::clearResult()
{
    m_result = Result::None;
    m_picture = {};
    // Bumped here too, so that the next picture gets an address different from any used before the
    // clear.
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
    // Runs on every refresh of a finished result, even when the look stays the same, so a kept
    // picture or a rebuild re-derives the mask and emits finishedLookChanged.
    if (look == Look::Finished)
        buildFinishedLook();
    if (look != m_look) {
        m_look = look;
        emit lookChanged();
    }
}

double ForecastView::verticalAmendmentFor(bool cropped, qint64 imageHeight)
{
    // Cropped or drawn gives 0, which the mask widget treats as no offset, drawing the mask from
    // the top; otherwise the height is divided by the band rows.
    return cropped ? 0.0 : double(imageHeight) / servicepicture::bandRows;
}

void ForecastView::buildFinishedLook()
{
    // Any gesture in progress is forgotten with the new look.
    m_twoFingers = false;
    // The picture on screen decides, not adsRemoved or the sizes of a later
    // download: a crop command or a failed reload since it was made must not
    // shift its mask.
    // A picture we drew has no band for the mask to skip.
    m_verticalAmendment
        = verticalAmendmentFor(m_picture.cropped || m_picture.drawn, m_picture.sourceSize.height());
    // Shortest form, with ".0" added to a whole number: 12 logs as "12.0".
    QString amendment = QString::number(m_verticalAmendment, 'g', QLocale::FloatingPointShortest);
    if (!amendment.contains(QLatin1Char('.')) && !amendment.contains(QLatin1Char('e')))
        amendment += QStringLiteral(".0");
    debugPrintEx(QStringLiteral("-> verticalAmendment = ") + amendment);
    // Nor the service's panels for the mask to name, whatever its width.
    m_maskAsset = servicepicture::maskFor(m_picture.drawn ? 0 : m_picture.sourceSize.width());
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
    // A reload needs two fingers seen during the gesture, a nonzero scale velocity at its end and
    // a downward speed above 1000 px/s; otherwise it is only logged. The flag is cleared either
    // way.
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

void ForecastView::swipeEnded(double translationX, double translationY)
{
    // Example: -80 sideways and 30 vertical gives 80 ≥ 60 and 80 > 60, so step -1; 70 sideways and
    // 40 vertical fails 70 > 80, so no step.
    if (std::abs(translationX) >= favoriteSwipeDistance
        && std::abs(translationX) > 2 * std::abs(translationY))
        emit favoriteStepRequested(translationX < 0 ? -1 : 1);
}

} // namespace skyfold
