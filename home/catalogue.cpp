#include "home/catalogue.h"

#include "base/appstate.h"
#include "base/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <string_view>
#include <vector>

namespace skyfold {

namespace {

const QString keyCities = QStringLiteral("cities");
const QString keyId = QStringLiteral("id");
const QString keyName = QStringLiteral("name");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");

std::u16string_view units(const QString &text)
{
    return { QStringView(text).utf16(), size_t(text.size()) };
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        if (const auto integer = jsonInteger(value))
            return QString::number(*integer);
        return QString::number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() falls back to its argument for fractions and for numbers
    // beyond 64 bits: two different fallbacks reveal that.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    return a == b ? std::optional(a) : std::nullopt;
}

std::optional<CityEntry> cityEntry(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<qint64> id = jsonInteger(object.value(keyId));
    const QJsonValue name = object.value(keyName);
    const QJsonValue row = object.value(keyRow);
    const QJsonValue col = object.value(keyCol);
    if (!id || !name.isString() || !row.isString() || !col.isString())
        return std::nullopt;
    return CityEntry { *id, name.toString(), row.toString(), col.toString() };
}

void makeCurrentCity(AppState &state, const CityEntry &entry)
{
    state.setCityName(entry.name);
    state.setCityRow(entry.row);
    state.setCityCol(entry.col);
    state.setCityId(entry.id);
}

QList<QJsonObject> filterCities(
    const QJsonArray &cities, const QList<qint64> &favorites, bool wantFavorites)
{
    QList<QJsonObject> result;
    for (const QJsonValue &value : cities) {
        const std::optional<CityEntry> entry = cityEntry(value);
        if (entry && favorites.contains(entry->id) == wantFavorites)
            result.append(value.toObject());
    }
    return result;
}

int compareCityNames(const QString &a, const QString &b)
{
    return units(a.toLower()).compare(units(b.toLower()));
}

void sortByName(QList<QJsonObject> &entries)
{
    // Lower-case each name once rather than at every comparison.
    struct Keyed
    {
        QString key;
        QJsonObject entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const QJsonObject &entry : std::as_const(entries))
        keyed.push_back({ entry.value(keyName).toString().toLower(), entry });
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const Keyed &x, const Keyed &y) { return units(x.key) < units(y.key); });
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[size_t(i)].entry);
}

QString entryText(const QJsonObject &entry)
{
    QStringList parts;
    const QStringList first { keyId, keyName, keyRow, keyCol };
    for (const QString &key : first) {
        if (entry.contains(key))
            parts.append(key + QStringLiteral(": ") + valueText(entry.value(key)));
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!first.contains(it.key()))
            parts.append(it.key() + QStringLiteral(": ") + valueText(it.value()));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

std::optional<QJsonArray> catalogueList(const AppState &state)
{
    if (!state.citiesCatalogue())
        return std::nullopt;
    const QJsonValue cities = state.citiesCatalogue()->value(keyCities);
    if (!cities.isArray())
        return std::nullopt;
    return cities.toArray();
}

Catalogue::Catalogue(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    // The asset is read long before the preference file, so a stored id of 0
    // is usually loaded after the catalogue has arrived.
    connect(&m_state, &AppState::prefsLoadedChanged, this, [this] {
        if (m_state.prefsLoaded() && m_state.citiesCatalogue())
            lookUpMissingId();
    });
}

void Catalogue::startCatalogueRead(const QString &path)
{
    QTimer::singleShot(0, this, [this, path] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            catalogueArrived(file.readAll());
        } else {
            debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue %1 cannot be read (%2)")
                             .arg(path, file.errorString()));
        }
        emit catalogueReadFinished();
    });
}

void Catalogue::catalogueArrived(const QByteArray &text)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError
            ? error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset)
            : QStringLiteral("not an object");
        debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue is not a JSON object (%1); "
                                    "it is not used")
                         .arg(reason));
        return;
    }
    m_state.setCitiesCatalogue(doc.object());
    lookUpMissingId();
}

void Catalogue::lookUpMissingId()
{
    if (m_state.cityId() != 0)
        return;
    debugPrintEx(QStringLiteral("-> WARNING: No ID preferences found..."));
    const std::optional<QJsonArray> cities = catalogueList(m_state);
    if (!cities) {
        debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue holds no list of cities"));
        return;
    }
    for (const QJsonValue &value : *cities) {
        const QJsonObject entry = value.toObject(); // not an object: empty, matches nothing
        const QJsonValue row = entry.value(keyRow);
        const QJsonValue col = entry.value(keyCol);
        if (!row.isString() || !col.isString() || row.toString() != m_state.cityRow()
            || col.toString() != m_state.cityCol()) {
            continue;
        }
        const std::optional<qint64> id = jsonInteger(entry.value(keyId));
        if (!id) {
            debugPrintEx(QStringLiteral("-> WARNING: the catalogue entry for row %1, col %2 has no "
                                        "integer id; the look-up stops")
                             .arg(m_state.cityRow(), m_state.cityCol()));
            return;
        }
        m_state.setCityId(*id);
        debugPrintEx(QStringLiteral("-> New ID is ") + QString::number(*id));
    }
}

std::optional<qint64> Catalogue::walk(qint64 id, bool forward) const
{
    const QList<qint64> &favorites = m_state.favorites();
    if (favorites.isEmpty())
        return id;
    const std::optional<QJsonArray> cities = catalogueList(m_state);
    if (!cities)
        return std::nullopt;
    QList<QJsonObject> list = filterCities(*cities, favorites, true);
    sortByName(list);
    // Favourites that are all missing from the catalogue: nowhere to go.
    if (list.isEmpty())
        return id;
    // filterCities keeps only entries with an integer id.
    const auto idAt = [&list](qsizetype i) { return *jsonInteger(list.at(i).value(keyId)); };
    const qsizetype last = list.size() - 1;
    if (!favorites.contains(id))
        return forward ? idAt(0) : idAt(last);
    for (qsizetype i = 0; i <= last; ++i) {
        if (idAt(i) != id)
            continue;
        if (forward)
            return i < last ? idAt(i + 1) : idAt(0);
        return i > 0 ? idAt(i - 1) : idAt(last);
    }
    return id; // a favourite the catalogue does not hold
}

std::optional<qint64> Catalogue::nextFavoriteCityId(qint64 id) const
{
    return walk(id, true);
}

std::optional<qint64> Catalogue::previousFavoriteCityId(qint64 id) const
{
    return walk(id, false);
}

void Catalogue::toggleFavoriteCity()
{
    const qint64 id = m_state.cityId();
    if (m_state.isFavorieCity(id))
        m_state.removeFavorite(id);
    else
        m_state.appendFavorite(id);
    emit saveRequested();
    emit reloadRequested();
}

bool Catalogue::showNextFavorite()
{
    return showFavorite(true);
}

bool Catalogue::showPreviousFavorite()
{
    return showFavorite(false);
}

bool Catalogue::showFavorite(bool forward)
{
    const std::optional<qint64> target = walk(m_state.cityId(), forward);
    const std::optional<QJsonArray> cities = catalogueList(m_state);
    if (!target || !cities) {
        if (!m_state.favorites().isEmpty()) {
            debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue is not loaded; the city "
                                        "stays"));
        }
        return false;
    }
    for (const QJsonValue &value : *cities) {
        if (jsonInteger(value.toObject().value(keyId)) != *target)
            continue;
        // Checked whole before anything changes, so a bad entry cannot leave
        // the name of one city with the grid cell of another.
        const std::optional<CityEntry> entry = cityEntry(value);
        if (!entry) {
            debugPrintEx(QStringLiteral("-> WARNING: the catalogue entry of city %1 is malformed; "
                                        "the city stays")
                             .arg(*target));
            return false;
        }
        debugPrintEx((forward ? QStringLiteral("-> Next favorite city: ")
                              : QStringLiteral("-> Previous favorite city: "))
            + m_state.cityName() + QStringLiteral(", row: ") + m_state.cityRow()
            + QStringLiteral(", col: ") + m_state.cityCol());
        makeCurrentCity(m_state, *entry);
        emit saveRequested();
        emit reloadRequested();
        return true;
    }
    return false; // the current city is a favourite the catalogue lacks
}

} // namespace skyfold
