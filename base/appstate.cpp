#include "base/appstate.h"

#include "base/endpoints.h"
#include "base/theme.h"

namespace skyfold {

AppState::AppState(const Endpoints &endpoints, QObject *parent)
    : QObject(parent)
    , m_forecastUrlTemplate(defaultForecastUrlTemplate(endpoints.serviceBase))
{ }

QString AppState::defaultForecastUrlTemplate(const QString &serviceBase)
{
    return serviceBase
        + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%"
                         "&col=%col%&lang=%lang%&dummy=%dummy%");
}

#define SKYFOLD_SETTER(member, signal)                                                             \
    if (member == value)                                                                           \
        return;                                                                                    \
    member = value;                                                                                \
    emit signal();

void AppState::setCityId(qint64 value)
{
    SKYFOLD_SETTER(m_cityId, cityIdChanged)
    updateFavoriteRules();
}
void AppState::setCityName(const QString &value)
{
    SKYFOLD_SETTER(m_cityName, cityNameChanged)
}
void AppState::setCityRow(const QString &value)
{
    SKYFOLD_SETTER(m_cityRow, cityRowChanged)
}
void AppState::setCityCol(const QString &value)
{
    SKYFOLD_SETTER(m_cityCol, cityColChanged)
}
void AppState::setAdsRemoved(bool value)
{
    SKYFOLD_SETTER(m_adsRemoved, adsRemovedChanged)
}
void AppState::setForecastUrlTemplate(const QString &value)
{
    SKYFOLD_SETTER(m_forecastUrlTemplate, forecastUrlTemplateChanged)
}
void AppState::setForecastRunStamp(const QString &value)
{
    SKYFOLD_SETTER(m_forecastRunStamp, forecastRunStampChanged)
}
void AppState::setCacheBuster(const QString &value)
{
    SKYFOLD_SETTER(m_cacheBuster, cacheBusterChanged)
}
void AppState::setImageWidth(qint64 value)
{
    SKYFOLD_SETTER(m_imageWidth, imageWidthChanged)
}
void AppState::setImageHeight(qint64 value)
{
    SKYFOLD_SETTER(m_imageHeight, imageHeightChanged)
}
void AppState::setPrefsLoaded(bool value)
{
    SKYFOLD_SETTER(m_prefsLoaded, prefsLoadedChanged)
}
void AppState::setPackageInfoLoaded(bool value)
{
    SKYFOLD_SETTER(m_packageInfoLoaded, packageInfoLoadedChanged)
}

#undef SKYFOLD_SETTER

void AppState::setFavorites(const QList<qint64> &favorites)
{
    m_favorites = favorites; // replaced whole even when equal: a fresh list
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::appendFavorite(qint64 id)
{
    m_favorites.append(id);
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::removeFavorite(qint64 id)
{
    if (!m_favorites.removeOne(id))
        return;
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::updateFavoriteRules()
{
    const bool favorite = isFavorieCity(m_cityId);
    if (favorite != m_cityIsFavorite) {
        m_cityIsFavorite = favorite;
        emit cityIsFavoriteChanged();
    }
    const bool walkable = m_favorites.size() >= 2;
    if (walkable != m_favoritesWalkable) {
        m_favoritesWalkable = walkable;
        emit favoritesWalkableChanged();
    }
}

void AppState::setCitiesCatalogue(const CityCatalogue &catalogue)
{
    m_citiesCatalogue = catalogue;
    emit citiesCatalogueChanged();
}

void AppState::setRemoteSettings(const QJsonObject &settings)
{
    m_remoteSettings = settings;
    emit remoteSettingsChanged();
}

QVariant AppState::remoteSettingsVariant() const
{
    return m_remoteSettings ? QVariant(*m_remoteSettings) : QVariant();
}

IconLook AppState::favIconTrue() const
{
    static const IconLook icon { Theme::star(), false, 25, Theme::red() };
    return icon;
}

IconLook AppState::favIconFales() const
{
    static const IconLook icon { Theme::starBorder(), true, 25, Theme::blue() };
    return icon;
}

DialogShape AppState::dlgShape() const
{
    static const DialogShape shape { 20, Theme::blue(), 3 };
    return shape;
}

QSizeF AppState::sceenSize() const
{
    Q_ASSERT_X(m_sceenSize.has_value(), "AppState::sceenSize", "read before the first measurement");
    return m_sceenSize.value_or(QSizeF());
}

void AppState::setSceenSize(QSizeF size)
{
    if (m_sceenSize == size)
        return;
    m_sceenSize = size;
    emit sceenSizeChanged();
}

} // namespace skyfold
