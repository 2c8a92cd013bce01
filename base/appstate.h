#pragma once

#include "base/citycatalogue.h"
#include "base/dialogshape.h"
#include "base/enginesingleton.h"
#include "base/iconlook.h"
#include "base/scaffoldkey.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace skyfold {

struct Endpoints;

inline constexpr char defaultCityName[] = "Калининград (РФ)";

// The city of a first run, until the preferences name another.
inline City defaultCity()
{
    return { 1, QString::fromUtf8(defaultCityName), QStringLiteral("339"), QStringLiteral("241") };
}

// The application state of one run, shared by C++ and QML: the composition
// root owns it and provides it to the QML engine. Every value carries a
// change signal so that views follow it.
class AppState : public QObject, public EngineSingleton<AppState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(qint64 cityId READ cityId WRITE setCityId NOTIFY cityIdChanged)
    Q_PROPERTY(QString cityName READ cityName WRITE setCityName NOTIFY cityNameChanged)
    Q_PROPERTY(QString cityRow READ cityRow WRITE setCityRow NOTIFY cityRowChanged)
    Q_PROPERTY(QString cityCol READ cityCol WRITE setCityCol NOTIFY cityColChanged)
    Q_PROPERTY(bool adsRemoved READ adsRemoved WRITE setAdsRemoved NOTIFY adsRemovedChanged)
    Q_PROPERTY(QList<qint64> favorites READ favorites WRITE setFavorites NOTIFY favoritesChanged)
    Q_PROPERTY(bool cityIsFavorite READ cityIsFavorite NOTIFY cityIsFavoriteChanged)
    Q_PROPERTY(bool favoritesWalkable READ favoritesWalkable NOTIFY favoritesWalkableChanged)
    Q_PROPERTY(QString forecastUrlTemplate READ forecastUrlTemplate WRITE setForecastUrlTemplate
            NOTIFY forecastUrlTemplateChanged)
    Q_PROPERTY(QString forecastRunStamp READ forecastRunStamp WRITE setForecastRunStamp NOTIFY
            forecastRunStampChanged)
    Q_PROPERTY(QString cacheBuster READ cacheBuster WRITE setCacheBuster NOTIFY cacheBusterChanged)
    Q_PROPERTY(qint64 imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(qint64 imageHeight READ imageHeight WRITE setImageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(QVariant remoteSettings READ remoteSettingsVariant NOTIFY remoteSettingsChanged)
    Q_PROPERTY(bool prefsLoaded READ prefsLoaded WRITE setPrefsLoaded NOTIFY prefsLoadedChanged)
    Q_PROPERTY(bool packageInfoLoaded READ packageInfoLoaded WRITE setPackageInfoLoaded NOTIFY
            packageInfoLoadedChanged)
    Q_PROPERTY(skyfold::IconLook favIconTrue READ favIconTrue CONSTANT)
    Q_PROPERTY(skyfold::IconLook favIconFales READ favIconFales CONSTANT)
    Q_PROPERTY(qreal menuHeight READ menuHeight CONSTANT)
    Q_PROPERTY(skyfold::DialogShape dlgShape READ dlgShape CONSTANT)
    Q_PROPERTY(skyfold::ScaffoldKey *_scaffoldKey READ scaffoldKey CONSTANT)
    Q_PROPERTY(QSizeF _sceenSize READ sceenSizeForViews WRITE setSceenSize NOTIFY sceenSizeChanged)

public:
    // The initial values; the picture address template starts on the run's
    // service. No default constructor: QML takes the provided instance.
    explicit AppState(const Endpoints &endpoints, QObject *parent = nullptr);

    static QString defaultForecastUrlTemplate(const QString &serviceBase);

    qint64 cityId() const { return m_cityId; }
    void setCityId(qint64 id);
    QString cityName() const { return m_cityName; }
    void setCityName(const QString &name);
    QString cityRow() const { return m_cityRow; }
    void setCityRow(const QString &row);
    QString cityCol() const { return m_cityCol; }
    void setCityCol(const QString &col);
    bool adsRemoved() const { return m_adsRemoved; }
    void setAdsRemoved(bool removed);

    const QList<qint64> &favorites() const { return m_favorites; }
    void setFavorites(const QList<qint64> &favorites);

    QString forecastUrlTemplate() const { return m_forecastUrlTemplate; }
    void setForecastUrlTemplate(const QString &urlTemplate);
    QString forecastRunStamp() const { return m_forecastRunStamp; }
    void setForecastRunStamp(const QString &stamp);
    QString cacheBuster() const { return m_cacheBuster; }
    void setCacheBuster(const QString &value);
    qint64 imageWidth() const { return m_imageWidth; }
    void setImageWidth(qint64 width);
    qint64 imageHeight() const { return m_imageHeight; }
    void setImageHeight(qint64 height);

    const std::optional<CityCatalogue> &citiesCatalogue() const { return m_citiesCatalogue; }
    void setCitiesCatalogue(const CityCatalogue &catalogue);
    const std::optional<QJsonObject> &remoteSettings() const { return m_remoteSettings; }
    void setRemoteSettings(const QJsonObject &settings);

    bool prefsLoaded() const { return m_prefsLoaded; }
    void setPrefsLoaded(bool loaded);
    bool packageInfoLoaded() const { return m_packageInfoLoaded; }
    void setPackageInfoLoaded(bool loaded);

    IconLook favIconTrue() const;
    IconLook favIconFales() const;
    qreal menuHeight() const { return 30.0; }
    DialogShape dlgShape() const;

    ScaffoldKey *scaffoldKey() { return &m_scaffoldKey; }

    // Reading the screen size before the first measurement is a programming
    // error; hasSceenSize() tells whether it has been measured.
    bool hasSceenSize() const { return m_sceenSize.has_value(); }
    QSizeF sceenSize() const;
    void setSceenSize(QSizeF size);
    // Bindings are evaluated before the page's first measurement; they see
    // an empty size until then and follow the change signal.
    QSizeF sceenSizeForViews() const { return m_sceenSize.value_or(QSizeF()); }

    Q_INVOKABLE bool isFavorieCity(qint64 id) const { return m_favorites.contains(id); }
    // The current city is one of the favourites.
    bool cityIsFavorite() const { return m_cityIsFavorite; }
    // Two favourites at least: the previous and next buttons and keys step
    // through them.
    bool favoritesWalkable() const { return m_favoritesWalkable; }

    // Favourite list edits in place, with the change signal.
    void appendFavorite(qint64 id);
    void removeFavorite(qint64 id);

signals:
    void cityIdChanged();
    void cityNameChanged();
    void cityRowChanged();
    void cityColChanged();
    void adsRemovedChanged();
    void favoritesChanged();
    void forecastUrlTemplateChanged();
    void forecastRunStampChanged();
    void cacheBusterChanged();
    void imageWidthChanged();
    void imageHeightChanged();
    void citiesCatalogueChanged();
    void remoteSettingsChanged();
    void prefsLoadedChanged();
    void packageInfoLoadedChanged();
    void sceenSizeChanged();
    void cityIsFavoriteChanged();
    void favoritesWalkableChanged();

private:
    QVariant remoteSettingsVariant() const;
    // Follows the city and the favourites into the two rules above.
    void updateFavoriteRules();

    qint64 m_cityId = defaultCity().id;
    QString m_cityName = defaultCity().name;
    QString m_cityRow = defaultCity().row;
    QString m_cityCol = defaultCity().col;
    bool m_adsRemoved = false;
    QList<qint64> m_favorites;
    QString m_forecastUrlTemplate;
    QString m_forecastRunStamp;
    QString m_cacheBuster;
    qint64 m_imageWidth = 0;
    qint64 m_imageHeight = 0;
    std::optional<CityCatalogue> m_citiesCatalogue;
    std::optional<QJsonObject> m_remoteSettings;
    bool m_prefsLoaded = false;
    bool m_packageInfoLoaded = false;
    ScaffoldKey m_scaffoldKey { this };
    std::optional<QSizeF> m_sceenSize;
    bool m_cityIsFavorite = false;
    bool m_favoritesWalkable = false;
};

} // namespace skyfold
