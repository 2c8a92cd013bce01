#pragma once

#include "base/citycatalogue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace skyfold {

class AppState;

// A city of the catalogue that can be shown and chosen, with its entry's
// text form for debug lines.
struct ListedCity
{
    City city;
    QString text;
};

// Makes the city the current one: name, row, column, then id.
void makeCurrentCity(AppState &state, const City &city);

// The cities of the catalogue's entries whose id is (or, with wantFavorites
// false, is not) in favorites, in the list's order. Entries that could not
// be shown or chosen are left out of both lists.
QList<ListedCity> filterCities(
    const QList<CatalogueEntry> &entries, const QList<qint64> &favorites, bool wantFavorites);

// The name order: Russian collation without regard to case (ё with е);
// negative, 0 or positive. Equal names keep their order.
int compareCityNames(const QString &a, const QString &b);
void sortByName(QList<ListedCity> &cities);

// The entries of the state's catalogue, or nothing when the catalogue is
// absent or its "cities" is not a list.
std::optional<QList<CatalogueEntry>> catalogueList(const AppState &state);

// What the preferences held of the current city; an absent key is empty.
struct StoredCity
{
    std::optional<qint64> id;
    std::optional<QString> name;
};

// After a load: makes the current city (id, name, row, column) one city of
// the catalogue, so that a damaged file never shows or saves a mix. A
// mismatch is repaired from the stored id, else the stored name, else to
// the default city, with one warning. Favourites keep only the catalogue's
// ids. Does nothing without a catalogue; true when the city changed.
bool repairCurrentCity(AppState &state, const StoredCity &stored);

// The cities catalogue and the favourites: the catalogue's arrival and the
// commands of the favourite star and the previous/next buttons.
class Catalogue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    explicit Catalogue(AppState &state, QObject *parent = nullptr);

    static constexpr char assetPath[] = ":/assets/cities.json";

    // Reads the catalogue asset on a later turn of the event loop and hands
    // its text to catalogueArrived(). The caller does not wait.
    void startCatalogueRead(const QString &path = QString::fromLatin1(assetPath));

    // The asset's text: read into citiesCatalogue, then the id look-up by
    // row and column when cityId is 0.
    void catalogueArrived(const QByteArray &text);

    // The neighbour of id among the favourites in name order, wrapping
    // around. Nothing when the catalogue is absent or has no list.
    std::optional<qint64> nextFavoriteCityId(qint64 id) const;
    std::optional<qint64> previousFavoriteCityId(qint64 id) const;

    // Adds or removes the current city, saves, reloads.
    Q_INVOKABLE void toggleFavoriteCity();

    // Moves the current city to the next (previous) favourite, saves and
    // reloads. False when nothing changed.
    Q_INVOKABLE bool showNextFavorite();
    Q_INVOKABLE bool showPreviousFavorite();

signals:
    // The read of the asset finished (whether or not it could be used).
    void catalogueReadFinished();
    // A command changed the preferences: they are to be saved, then the
    // page rebuilt, in this order.
    void saveRequested();
    void reloadRequested();
    // The current city became a favourite (true) or stopped being one.
    void favoriteToggled(bool favorite);

private:
    // Gives a missing current id (0) the id of the entry with the current
    // row and column, then repairs a city that is still no catalogue city;
    // runs when the second of catalogue and preferences arrives, whichever
    // that is. True when the city changed beyond its id.
    bool lookUpMissingId();
    std::optional<qint64> walk(qint64 id, bool forward) const;
    bool showFavorite(bool forward);

    AppState &m_state;
};

} // namespace skyfold
