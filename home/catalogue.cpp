/*
 * Keeps the current city and the favourites consistent with the cities catalogue held in AppState.
 * The catalogue asset is read on a later turn of the event loop and parsed into the state. Then
 * lookUpMissingId fills a zero city id from the entry with the same row and column; whichever of
 * catalogue and preferences arrives second triggers that look-up. Once the preferences are loaded,
 * repairCurrentCity replaces a city the catalogue does not hold. The favourite commands walk the
 * favourites the catalogue holds, sorted by the Russian name collation and wrapping at both ends,
 * and each change is announced as a save request followed by a reload request.
 */
#include "home/catalogue.h"

#include "base/appstate.h"
#include "base/log.h"

#include <QCollator>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace skyfold {

namespace {

// Russian collation, without regard to case: ё sorts with е, and a letter
// with a mark with its plain letter, as a Russian reader looks for them.
QCollator nameCollator()
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

void makeCurrentCity(AppState &state, const City &city)
{
    state.setCityName(city.name);
    state.setCityRow(city.row);
    state.setCityCol(city.col);
    state.setCityId(city.id);
}

QList<ListedCity> filterCities(
    const QList<CatalogueEntry> &entries, const QList<qint64> &favorites, bool wantFavorites)
{
    QList<ListedCity> result;
    for (const CatalogueEntry &entry : entries) {
        // Entries whose city() yields nothing are dropped from both the favourite and the other
        // list, since the test below is reached only with a city.
        const std::optional<City> city = entry.city();
        // With wantFavorites true this keeps ids found in favorites, with false the rest, so the
        // two calls split the usable entries between them.
        if (city && favorites.contains(city->id) == wantFavorites)
            result.append(ListedCity { *city, entry.text });
    }
    return result;
}

int compareCityNames(const QString &a, const QString &b)
{
    // A fresh collator is built for each comparison; for a whole list, sortByName makes one and
    // turns every name into a sort key instead.
    return nameCollator().compare(a, b);
}

void sortByName(QList<ListedCity> &cities)
{
    // One sort key per name rather than a collation at every comparison.
    const QCollator collator = nameCollator();
    struct Keyed
    {
        QCollatorSortKey key;
        ListedCity listed;
    };
    // Keyed copies are sorted instead of the list itself, then moved back in order; stable_sort
    // keeps two towns of the same name in catalogue order.
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(cities.size()));
    for (const ListedCity &listed : std::as_const(cities))
        keyed.push_back({ collator.sortKey(listed.city.name), listed });
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const Keyed &x, const Keyed &y) { return x.key.compare(y.key) < 0; });
    for (qsizetype i = 0; i < cities.size(); ++i)
        cities[i] = std::move(keyed[size_t(i)].listed);
}

std::optional<QList<CatalogueEntry>> catalogueList(const AppState &state)
{
    if (!state.citiesCatalogue())
        return std::nullopt;
    return state.citiesCatalogue()->entries;
}

namespace {

QString cityText(const City &city)
{
    return QStringLiteral("%1, %2, %3, %4")
        .arg(QString::number(city.id), city.name, city.row, city.col);
}

} // namespace

bool repairCurrentCity(AppState &state, const StoredCity &stored)
{
    const std::optional<QList<CatalogueEntry>> entries = catalogueList(state);
    if (!entries)
        return false;
    // The city as the state holds it now. known becomes true only when some catalogue city
    // compares equal to it by City's ==.
    const City current { state.cityId(), state.cityName(), state.cityRow(), state.cityCol() };
    bool known = false;
    std::optional<City> byId;
    std::optional<City> byName;
    QList<qint64> knownIds;
    for (const CatalogueEntry &entry : *entries) {
        const std::optional<City> city = entry.city();
        if (!city)
            continue;
        knownIds.append(city->id);
        known = known || *city == current;
        // The first catalogue city with the stored id, and separately the first with the stored
        // name, are remembered; an absent stored id or name (nullopt) matches nothing.
        if (!byId && stored.id == city->id)
            byId = city;
        if (!byName && stored.name == city->name)
            byName = city;
    }

    // Favourites are pruned even when the current city is known; setFavorites is called only when
    // something was removed.
    QList<qint64> favorites = state.favorites();
    const qsizetype before = favorites.size();
    favorites.removeIf([&knownIds](qint64 id) { return !knownIds.contains(id); });
    if (favorites.size() != before) {
        debugPrintEx(QStringLiteral("-> WARNING: _loadPreferences(): %1 favourites are not cities "
                                    "of the catalogue; they are dropped")
                         .arg(before - favorites.size()));
        state.setFavorites(favorites);
    }

    // The return value reports only a change of the current city, not the pruning of favourites
    // above.
    if (known)
        return false;
    // Tried in order: id, then name, then defaultCity(). For example, a stored id missing from the
    // catalogue together with a stored name found there gives that named city and the reason "from
    // its name".
    const auto [city, from] = byId ? std::pair(*byId, QStringLiteral("from its id"))
        : byName                   ? std::pair(*byName, QStringLiteral("from its name"))
                 : std::pair(defaultCity(), QStringLiteral("by the default city"));
    debugPrintEx(
        QStringLiteral("-> WARNING: _loadPreferences(): the stored city %1 is not a city of "
                       "the catalogue; it is replaced %2: %3")
            .arg(cityText(current), from, cityText(city)));
    makeCurrentCity(state, city);
    return true;
}

Catalogue::Catalogue(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    // The asset is read long before the preference file, so a stored id of 0
    // is usually loaded after the catalogue has arrived.
    connect(&m_state, &AppState::prefsLoadedChanged, this, [this] {
        // Only when both are present; if the catalogue is still unread, catalogueArrived runs the
        // look-up when it comes.
        if (m_state.prefsLoaded() && m_state.citiesCatalogue())
            lookUpMissingId();
    });
}

void Catalogue::startCatalogueRead(const QString &path)
{
    // A zero-delay timer lets the caller return first; path is captured by value for the later
    // turn.
    QTimer::singleShot(0, this, [this, path] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            catalogueArrived(file.readAll());
        } else {
            debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue %1 cannot be read (%2)")
                             .arg(path, file.errorString()));
        }
        // Emitted after a failed open too, and after text that fails to parse, so a waiting caller
        // always learns that the read ended.
        emit catalogueReadFinished();
    });
}

void Catalogue::catalogueArrived(const QByteArray &text)
{
    Result<CityCatalogue> catalogue = parseCityCatalogue(text);
    if (!catalogue) {
        debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue is not a JSON object (%1); "
                                    "it is not used")
                         .arg(catalogue.error()));
        return;
    }
    // The look-up runs even before the preferences are loaded, to set the id; a reload is asked
    // only afterwards, since before that the preferences' own load rebuilds the page.
    m_state.setCitiesCatalogue(*catalogue);
    // After the preferences, a repaired city is a new one to show.
    if (lookUpMissingId() && m_state.prefsLoaded())
        emit reloadRequested();
}

bool Catalogue::lookUpMissingId()
{
    // A nonzero id counts as already known: no look-up and no repair happen.
    if (m_state.cityId() != 0)
        return false;
    debugPrintEx(QStringLiteral("-> WARNING: No ID preferences found..."));
    const std::optional<QList<CatalogueEntry>> entries = catalogueList(m_state);
    if (!entries) {
        debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue holds no list of cities"));
        return false;
    }
    // Every entry with the current row and column is visited, and each one with an id overwrites
    // the state's id, so with several such entries the last one seen before any id-less entry
    // wins.
    for (const CatalogueEntry &entry : *entries) {
        if (entry.row != m_state.cityRow() || entry.col != m_state.cityCol())
            continue;
        if (!entry.id) {
            debugPrintEx(QStringLiteral("-> WARNING: the catalogue entry for row %1, col %2 has no "
                                        "integer id; the look-up stops")
                             .arg(m_state.cityRow(), m_state.cityCol()));
            break;
        }
        m_state.setCityId(*entry.id);
        debugPrintEx(QStringLiteral("-> New ID is ") + QString::number(*entry.id));
    }
    // Without an id, or with one whose entry is another city, the loaded
    // city is made whole as after any load.
    if (!m_state.prefsLoaded())
        return false;
    // Reached only with preferences loaded. found is still 0 when no entry matched; it is then
    // passed as no stored id, so the repair goes by the name.
    const qint64 found = m_state.cityId();
    return repairCurrentCity(
        m_state, { found != 0 ? std::optional(found) : std::nullopt, m_state.cityName() });
}

std::optional<qint64> Catalogue::walk(qint64 id, bool forward) const
{
    // Returns id itself when there is nothing to walk (no favourites, or none the catalogue
    // holds); nullopt only when the catalogue list is missing.
    const QList<qint64> &favorites = m_state.favorites();
    if (favorites.isEmpty())
        return id;
    const std::optional<QList<CatalogueEntry>> entries = catalogueList(m_state);
    if (!entries)
        return std::nullopt;
    QList<ListedCity> list = filterCities(*entries, favorites, true);
    sortByName(list);
    // Favourites that are all missing from the catalogue: nowhere to go.
    if (list.isEmpty())
        return id;
    const auto idAt = [&list](qsizetype i) { return list.at(i).city.id; };
    const qsizetype last = list.size() - 1;
    // A current city that is not a favourite enters the list at its ends: forward at the first
    // name, backward at the last.
    if (!favorites.contains(id))
        return forward ? idAt(0) : idAt(last);
    // For example, with favourites sorted as ids 5, 9, 2 and id 2, forward wraps to 5 and backward
    // gives 9.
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
    // The new state is the opposite of the current one. favoriteToggled is emitted last, after the
    // save and reload requests.
    const bool favorite = !m_state.isFavorieCity(id);
    if (favorite)
        m_state.appendFavorite(id);
    else
        m_state.removeFavorite(id);
    emit saveRequested();
    emit reloadRequested();
    emit favoriteToggled(favorite);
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
    // walk gives nothing only without a catalogue list; the list is fetched again here to find the
    // target's entry.
    const std::optional<qint64> target = walk(m_state.cityId(), forward);
    const std::optional<QList<CatalogueEntry>> entries = catalogueList(m_state);
    if (!target || !entries) {
        // The warning is written only when there are favourites to move between.
        if (!m_state.favorites().isEmpty()) {
            debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue is not loaded; the city "
                                        "stays"));
        }
        return false;
    }
    for (const CatalogueEntry &entry : *entries) {
        // An entry without an id never equals the target, so only entries with that id are
        // considered, and the first one decides.
        if (entry.id != *target)
            continue;
        // Checked whole before anything changes, so a bad entry cannot leave
        // the name of one city with the grid cell of another.
        const std::optional<City> city = entry.city();
        if (!city) {
            debugPrintEx(QStringLiteral("-> WARNING: the catalogue entry of city %1 is malformed; "
                                        "the city stays")
                             .arg(*target));
            return false;
        }
        // Logged before makeCurrentCity, so the name, row and column in the line are those of the
        // city being left.
        debugPrintEx((forward ? QStringLiteral("-> Next favorite city: ")
                              : QStringLiteral("-> Previous favorite city: "))
            + m_state.cityName() + QStringLiteral(", row: ") + m_state.cityRow()
            + QStringLiteral(", col: ") + m_state.cityCol());
        makeCurrentCity(m_state, *city);
        emit saveRequested();
        emit reloadRequested();
        return true;
    }
    return false; // the current city is a favourite the catalogue lacks
}

} // namespace skyfold
