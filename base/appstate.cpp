/*
 * Each setter stores its value through assign() and emits its change signal only when the value
 * differs. The city id and the favourites list feed updateFavoriteRules(), which recomputes the
 * derived flags cityIsFavorite and favoritesWalkable and signals each only when it flips. The
 * catalogue, the remote settings and the screen size are optionals that stay empty until first
 * set. The icon and dialog looks are built once as function-local statics.
 */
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
    // The placeholder names between percent signs stay literal; serviceBase is prepended
    // unchanged, with no separator added.
    return serviceBase
        + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%"
                         "&col=%col%&lang=%lang%&dummy=%dummy%");
}

namespace {

// Stores a new value; false when it is the value already held, so that a
// setter signals only a change.
template <typename T> bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void AppState::setCityId(qint64 value)
{
    if (!assign(m_cityId, value))
        return;
    emit cityIdChanged();
    // The favourite flag depends on the city, so it is recomputed after each id change.
    updateFavoriteRules();
}
void AppState::setCityName(const QString &value)
{
    if (assign(m_cityName, value))
        emit cityNameChanged();
}
void AppState::setCityRow(const QString &value)
{
    if (assign(m_cityRow, value))
        emit cityRowChanged();
}
void AppState::setCityCol(const QString &value)
{
    if (assign(m_cityCol, value))
        emit cityColChanged();
}
void AppState::setAdsRemoved(bool value)
{
    if (assign(m_adsRemoved, value))
        emit adsRemovedChanged();
}
void AppState::setForecastUrlTemplate(const QString &value)
{
    if (assign(m_forecastUrlTemplate, value))
        emit forecastUrlTemplateChanged();
}
void AppState::setForecastRunStamp(const QString &value)
{
    if (assign(m_forecastRunStamp, value))
        emit forecastRunStampChanged();
}
void AppState::setCacheBuster(const QString &value)
{
    if (assign(m_cacheBuster, value))
        emit cacheBusterChanged();
}
void AppState::setImageWidth(qint64 value)
{
    if (assign(m_imageWidth, value))
        emit imageWidthChanged();
}
void AppState::setImageHeight(qint64 value)
{
    if (assign(m_imageHeight, value))
        emit imageHeightChanged();
}
void AppState::setPrefsLoaded(bool value)
{
    if (assign(m_prefsLoaded, value))
        emit prefsLoadedChanged();
}
void AppState::setPackageInfoLoaded(bool value)
{
    if (assign(m_packageInfoLoaded, value))
        emit packageInfoLoadedChanged();
}

void AppState::setFavorites(const QList<qint64> &favorites)
{
    m_favorites = favorites; // replaced whole even when equal: a fresh list
    // Emitted unconditionally, unlike the other setters; the derived flags still signal only on a
    // real change.
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::appendFavorite(qint64 id)
{
    // A duplicate id is appended as is and counts towards walking: [7] after appending 7 becomes
    // [7, 7], which is walkable.
    m_favorites.append(id);
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::removeFavorite(qint64 id)
{
    // removeOne drops only the first match and reports whether one was found, so an absent id
    // emits nothing.
    if (!m_favorites.removeOne(id))
        return;
    emit favoritesChanged();
    updateFavoriteRules();
}

void AppState::updateFavoriteRules()
{
    // Compared with the cached flags so views see a signal only on a flip; going from two
    // favourites to one turns walkable false once.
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
    // Until remote settings arrive, QML reads an invalid QVariant rather than an empty object.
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
    // In release builds the assert vanishes and an empty size is returned instead.
    Q_ASSERT_X(m_sceenSize.has_value(), "AppState::sceenSize", "read before the first measurement");
    return m_sceenSize.value_or(QSizeF());
}

void AppState::setSceenSize(QSizeF size)
{
    // An empty optional never equals a value, so the first measurement always emits, even of an
    // empty size.
    if (m_sceenSize == size)
        return;
    m_sceenSize = size;
    emit sceenSizeChanged();
}

} // namespace skyfold
