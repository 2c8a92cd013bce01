/*
 * Builds and serves the list model behind the city chooser dialog. open() splits the catalogue's
 * usable cities into favourites and others, sorts each list by name and stores them back to back,
 * with m_favoriteCount marking the boundary that FavoriteRole reads. Type to find feeds keystrokes
 * through m_prefix and searches names from the top, so a match among the favourites is found
 * before another city. Choosing a row makes that city current and asks for save, reload and close,
 * in this order.
 */
#include "home/citychooser.h"

#include "base/appstate.h"
#include "base/log.h"
#include "home/catalogue.h"

namespace skyfold {

CityChooserModel::CityChooserModel(AppState &state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{ }

bool CityChooserModel::open()
{
    const std::optional<QList<CatalogueEntry>> entries = catalogueList(m_state);
    if (!entries) {
        debugPrintEx(QStringLiteral("-> WARNING: the cities catalogue is not loaded; the city "
                                    "chooser does not open"));
        return false;
    }
    QList<ListedCity> favorites = filterCities(*entries, m_state.favorites(), true);
    QList<ListedCity> others = filterCities(*entries, m_state.favorites(), false);
    sortByName(favorites);
    sortByName(others);

    for (const ListedCity &listed : std::as_const(favorites))
        debugPrint(QStringLiteral(" Favorite List<dynamic> [...] = ") + listed.text);
    for (const ListedCity &listed : std::as_const(others))
        debugPrint(QStringLiteral(" Other List<dynamic> [...] = ") + listed.text);

    // The reset wraps the whole replacement, so views drop the old rows before the count and the
    // favourite boundary change.
    beginResetModel();
    m_favoriteCount = favorites.size();
    m_entries = std::move(favorites);
    m_entries.append(others);
    endResetModel();
    emit countChanged();
    // Cleared on each opening, so text typed during an earlier opening is not shown.
    forgetTyped();
    emit opened();
    return true;
}

int CityChooserModel::currentCityRow() const
{
    // Linear search by id; the result is also -1 before the first opening, while m_entries is
    // empty.
    const qint64 id = m_state.cityId();
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).city.id == id)
            return int(row);
    return -1;
}

bool CityChooserModel::choose(int row)
{
    // row indexes the lists of the last opening; a catalogue change since then is not seen here.
    if (row < 0 || row >= m_entries.size())
        return false;
    makeCurrentCity(m_state, m_entries.at(row).city);
    emit saveRequested();
    emit reloadRequested();
    emit closeRequested();
    return true;
}

void CityChooserModel::dismiss()
{
    emit closeRequested();
}

int CityChooserModel::typeToFind(const QString &text)
{
    return findTyped(m_prefix.type(text));
}

int CityChooserModel::backspaceToFind()
{
    return findTyped(m_prefix.backspace());
}

void CityChooserModel::forgetTyped()
{
    m_prefix.clear();
    if (m_typed.isEmpty())
        return;
    m_typed.clear();
    emit typedChanged();
}

int CityChooserModel::findTyped(const QString &prefix)
{
    // typedChanged is emitted only when the prefix really differs, and before the search, so the
    // shown text updates even when nothing matches.
    if (m_typed != prefix) {
        m_typed = prefix;
        emit typedChanged();
    }
    // An empty prefix, such as after backspacing the last letter, finds no row.
    if (prefix.isEmpty())
        return -1;
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        if (beginsWithTyped(m_entries.at(row).city.name, prefix))
            return int(row);
    return -1;
}

int CityChooserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CityChooserModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const City &city = m_entries.at(index.row()).city;
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return city.name;
    case FavoriteRole:
        // Rows below m_favoriteCount are the favourites: with 3 favourites, rows 0 to 2 report
        // true.
        return index.row() < m_favoriteCount;
    case IdRole:
        return city.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> CityChooserModel::roleNames() const
{
    return { { NameRole, "name" }, { FavoriteRole, "favorite" }, { IdRole, "id" } };
}

} // namespace skyfold
