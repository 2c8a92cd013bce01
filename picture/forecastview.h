#pragma once

#include "picture/forecastpicture.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// What the forecast area shows: the waiting look, the error mark or the
// finished picture under its mask. It keeps showing the last finished result
// until the next retrieval finishes; only the first retrieval shows waiting.
class ForecastView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home page")
    Q_PROPERTY(Look look READ look NOTIFY lookChanged)
    Q_PROPERTY(QString pictureSource READ pictureSource NOTIFY pictureChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY pictureChanged)
    Q_PROPERTY(QString maskAsset READ maskAsset NOTIFY finishedLookChanged)
    Q_PROPERTY(double verticalAmendment READ verticalAmendment NOTIFY finishedLookChanged)
    Q_PROPERTY(int zoomSerial READ zoomSerial NOTIFY zoomSerialChanged)
    // What the error mark says, in words: why, and how to try again.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // A drawing of ours told hour by hour (none for a downloaded picture):
    // what it shows in a few sentences, its hours, the hour now and the
    // stretch of the drawing (logical pixels) that its plots take.
    Q_PROPERTY(QString summary READ summary NOTIFY pictureChanged)
    Q_PROPERTY(int hourCount READ hourCount NOTIFY pictureChanged)
    Q_PROPERTY(int currentHour READ currentHour NOTIFY pictureChanged)
    Q_PROPERTY(QRectF hourArea READ hourArea NOTIFY pictureChanged)

public:
    enum class Look { Waiting, Error, Finished };
    Q_ENUM(Look)

    explicit ForecastView(QObject *parent = nullptr);

    Look look() const;

    QString pictureSource() const;
    // In logical pixels: a picture drawn at 2x shows at its own logical size.
    QSize pictureSize() const { return m_picture.image.deviceIndependentSize().toSize(); }
    const QImage &picture() const { return m_picture.image; }
    QString maskAsset() const { return m_maskAsset; }
    double verticalAmendment() const { return m_verticalAmendment; }
    int zoomSerial() const { return m_zoomSerial; }

    // A new build of the area: fresh zoom state; the shown result stays.
    void rebuild();
    // A retrieval that failed hands back the picture already shown (kept):
    // it stays, and refreshFailed() says so. A picture that is the same as
    // the one shown but was retrieved anew (a run's answer kept from an
    // earlier visit) is no failure.
    void showPicture(const ForecastPicture &picture);
    // The reason is the retrieval's own (English) failure text.
    void showError(const QString &reason = {});
    QString errorText() const { return m_errorText; }

    QString summary() const;
    int hourCount() const;
    int currentHour() const;
    QRectF hourArea() const;
    // The hour nearest to x of the drawing, -1 beside its plots; where hour i
    // lies, and its card.
    Q_INVOKABLE int hourAt(qreal x) const;
    Q_INVOKABLE qreal hourX(int hour) const;
    Q_INVOKABLE QString hourCard(int hour) const;
    // The error mark's words for a retrieval's failure text.
    static QString errorMarkText(const QString &reason);
    // Forgets the shown result, so that the waiting look stands until the
    // next retrieval finishes: a picture of another source is not shown.
    void clearResult();

    // The mask's offset for a picture of the given downloaded height, as the
    // finished look uses it (the mask itself: servicepicture::maskFor).
    static double verticalAmendmentFor(bool cropped, qint64 imageHeight);

    // Interaction reports of the zoomable viewer.
    Q_INVOKABLE void interactionStarted(int pointerCount);
    Q_INVOKABLE void interactionUpdated(int pointerCount);
    Q_INVOKABLE void interactionEnded(double velocityX, double velocityY, double scaleVelocity);

    // One finger across the unzoomed picture, by so much: sideways far
    // enough, and more sideways than up or down, steps through the
    // favourites (left: the previous one).
    Q_INVOKABLE void swipeEnded(double translationX, double translationY);

    static constexpr double reloadSwipeVelocity = 1000.0; // logical px/s, downwards
    static constexpr double favoriteSwipeDistance = 60.0; // logical px

signals:
    void lookChanged();
    void errorTextChanged();
    void pictureChanged();
    void finishedLookChanged();
    void zoomSerialChanged();
    // A two-finger swipe down asked for the forecast anew.
    void reloadRequested();
    // A sideways swipe asked for the previous (-1) or next (1) favourite.
    void favoriteStepRequested(int step);
    // A new retrieval failed and the earlier picture stays: the message for
    // the user.
    void refreshFailed(const QString &message);

private:
    enum class Result { None, Picture, Error };
    void buildFinishedLook();
    void refreshLook();

    Result m_result = Result::None;
    ForecastPicture m_picture;
    int m_pictureSerial = 0;
    QString m_maskAsset;
    double m_verticalAmendment = 0;
    int m_zoomSerial = 0;
    QString m_errorText;
    bool m_twoFingers = false;
    Look m_look = Look::Waiting;
};

} // namespace skyfold
