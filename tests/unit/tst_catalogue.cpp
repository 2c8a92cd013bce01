/*
 * Tests for the city catalogue: parsing its JSON into entries that each keep their own text,
 * reading the bundled asset asynchronously into AppState, picking a city id when a catalogue
 * arrives, the name collation, and walking or toggling favourites. The helpers build catalogue
 * JSON from city objects with a numeric id and string row and column, the shape the parser counts
 * as well-formed. init installs a LogTap before every test and cleanup removes it, so m_lines
 * holds only the current test's log lines and can be compared exactly. Each test makes its own
 * AppState and Catalogue. The Catalogue reads and writes the state it is given and asks for saving
 * and reloading through its signals.
 */
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/catalogue.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace skyfold;

namespace {

// The id goes in as a JSON number and row and col as strings. The parse rows show that a textual
// id or a numeric row makes an entry malformed.
QJsonObject city(qint64 id, const QString &name, const QString &row, const QString &col)
{
    return { { "id", id }, { "name", name }, { "row", row }, { "col", col } };
}

QJsonObject catalogueOf(const QJsonArray &cities)
{
    return { { "cities", cities } };
}

QByteArray textOf(const QJsonObject &object)
{
    // Turns the object into raw text for catalogueArrived and parseCityCatalogue.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Ids 1..6 with names that exercise the name order.
CityCatalogue walkCatalogue()
{
    // In name order these are абакан (2), Ёлкино (5), Москва (3), Омск (1), Тула (6) and Яхрома
    // (4), with ё sorted as е. The expected ids in the walks rows follow from this order.
    return cityCatalogueOf(catalogueOf({ city(1, "Омск", "10", "11"), city(2, "абакан", "20", "21"),
        city(3, "Москва", "30", "31"), city(4, "Яхрома", "40", "41"), city(5, "Ёлкино", "50", "51"),
        city(6, "Тула", "60", "61") }));
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

    QStringList m_lines;
    // A pointer, so that cleanup can end the tap after each test and init can start a new one.
    std::unique_ptr<LogTap> m_tap;

private slots:
    void init()
    {
        m_lines.clear();
        // Every debugPrint line during the test lands in m_lines.
        m_tap = std::make_unique<LogTap>([this](const QString &line) { m_lines << line; });
    }

    void cleanup() { m_tap.reset(); }

    void assetIsWellFormed()
    {
        QFile file(QString::fromLatin1(Catalogue::assetPath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray cities = doc.object().value("cities").toArray();
        QCOMPARE(cities.size(), 77);
        // The asset's first entry is the city AppState starts with: id 1, row 339, col 241.
        QCOMPARE(cities.first().toObject(), city(1, "Калининград (РФ)", "339", "241"));

        // Every name starts with a non-blank character and ends in a space and one of six country
        // tags in parentheses.
        static const QRegularExpression named("^\\S.* \\((РФ|РБ|Польша|Литва|Латвия|Эстония)\\)$");
        QSet<qint64> ids;
        const CityCatalogue catalogue = cityCatalogueOf(doc.object());
        QVERIFY(catalogue.entries);
        // Each entry must be well-formed and carry an id not seen before, so ids are unique across
        // all 77 entries.
        for (const CatalogueEntry &read : *catalogue.entries) {
            const std::optional<City> entry = read.city();
            QVERIFY2(entry, qPrintable(read.text));
            QVERIFY2(!ids.contains(entry->id), qPrintable(entry->name));
            ids.insert(entry->id);
            QVERIFY2(named.match(entry->name).hasMatch(), qPrintable(entry->name));
            // Cells the service has meteograms for.
            QVERIFY2(
                entry->row.toInt() >= 17 && entry->row.toInt() <= 598, qPrintable(entry->name));
            QVERIFY2(
                entry->col.toInt() >= 17 && entry->col.toInt() <= 430, qPrintable(entry->name));
        }
    }

    void readIsAsynchronous()
    {
        AppState state(defaultEndpoints());
        Catalogue catalogue(state);
        QSignalSpy finished(&catalogue, &Catalogue::catalogueReadFinished);
        // startCatalogueRead only starts the read. The catalogue is still absent right after the
        // call and appears once catalogueReadFinished has fired, which finished.wait() lets the
        // event loop deliver.
        catalogue.startCatalogueRead();
        QVERIFY(!state.citiesCatalogue());
        QVERIFY(finished.wait());
        QVERIFY(state.citiesCatalogue());
        QCOMPARE(catalogueList(state)->size(), 77);

        // An asset that cannot be read leaves the catalogue as it was.
        state.setCitiesCatalogue(walkCatalogue());
        // A missing path still ends with catalogueReadFinished. The state keeps the catalogue set
        // just before, and the last log line is a warning naming the path.
        catalogue.startCatalogueRead(QStringLiteral(":/assets/no-such-file.json"));
        QVERIFY(finished.wait());
        QVERIFY(*state.citiesCatalogue() == walkCatalogue());
        QVERIFY(m_lines.constLast().startsWith(
            "-> WARNING: the cities catalogue :/assets/no-such-file.json cannot be read"));
    }

    // The asset's text read once into typed entries: what each item keeps.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("entries"); // -1: "cities" is not a list
        QTest::addColumn<QList<qint64>>("cities"); // the ids of the well-formed entries
        QTest::addColumn<QString>("firstText");

        const QList<qint64> none;
        QTest::newRow("well-formed")
            << QByteArray(R"({"cities":[{"id":1,"name":"Омск","row":"10","col":"11"}]})") << true
            << 1 << QList<qint64> { 1 } << "{id: 1, name: Омск, row: 10, col: 11}";
        // An entry's text lists id, name, row and col first, then the other members in key order,
        // with nested values written compactly.
        QTest::newRow("members in any order, extra ones last")
            << QByteArray(
                   R"({"cities":[{"z":[1,2],"col":"11","row":"10","name":"A","id":1,"a":1.5}]})")
            << true << 1 << QList<qint64> { 1 }
            << "{id: 1, name: A, row: 10, col: 11, a: 1.5, z: [1,2]}";
        // Entries with a textual, fractional or oversized id, or with a non-string name, row or
        // col, stay in the list and keep their text. They are not well-formed cities, so their id
        // lists are empty.
        QTest::newRow("id as text")
            << QByteArray(R"({"cities":[{"id":"1","name":"A","row":"1","col":"1"}]})") << true << 1
            << none << "{id: 1, name: A, row: 1, col: 1}";
        QTest::newRow("fractional id")
            << QByteArray(R"({"cities":[{"id":1.5,"name":"A","row":"1","col":"1"}]})") << true << 1
            << none << "{id: 1.5, name: A, row: 1, col: 1}";
        QTest::newRow("id past 64 bits")
            << QByteArray(R"({"cities":[{"id":1e20,"name":"A","row":"1","col":"1"}]})") << true << 1
            << none << "{id: 1e+20, name: A, row: 1, col: 1}";
        // 2e3 is integral and counts as id 2000. 1e20 is integral too but lies beyond 64 bits, so
        // it is refused.
        QTest::newRow("id written with an exponent")
            << QByteArray(R"({"cities":[{"id":2e3,"name":"A","row":"1","col":"1"}]})") << true << 1
            << QList<qint64> { 2000 } << "{id: 2000, name: A, row: 1, col: 1}";
        QTest::newRow("name as a number")
            << QByteArray(R"({"cities":[{"id":1,"name":5,"row":"1","col":"1"}]})") << true << 1
            << none << "{id: 1, name: 5, row: 1, col: 1}";
        QTest::newRow("row as a number")
            << QByteArray(R"({"cities":[{"id":1,"name":"A","row":1,"col":"1"}]})") << true << 1
            << none << "{id: 1, name: A, row: 1, col: 1}";
        QTest::newRow("missing col") << QByteArray(R"({"cities":[{"id":1,"name":"A","row":"1"}]})")
                                     << true << 1 << none << "{id: 1, name: A, row: 1}";
        QTest::newRow("null and bool members")
            << QByteArray(R"({"cities":[{"id":null,"name":true,"row":"1","col":"1"}]})") << true
            << 1 << none << "{id: null, name: true, row: 1, col: 1}";
        // Non-object items still count as entries, each written as {}.
        QTest::newRow("items that are not objects")
            << QByteArray(R"({"cities":[3,"x",null,[]]})") << true << 4 << none << "{}";
        QTest::newRow("empty list") << QByteArray(R"({"cities":[]})") << true << 0 << none << "";
        // A parsed object without a list under cities is ok but has no entries at all (-1). An
        // empty list gives zero entries instead.
        QTest::newRow("cities not a list")
            << QByteArray(R"({"cities":{}})") << true << -1 << none << "";
        QTest::newRow("no cities") << QByteArray(R"({"towns":[]})") << true << -1 << none << "";
        // Only text that is not a JSON object fails the parse outright.
        QTest::newRow("a JSON array") << QByteArray("[1,2]") << false << -1 << none << "";
        QTest::newRow("not JSON") << QByteArray("{\"cities\":[") << false << -1 << none << "";
        QTest::newRow("empty") << QByteArray() << false << -1 << none << "";
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, entries);
        QFETCH(QList<qint64>, cities);
        QFETCH(QString, firstText);

        // On failure the error text must be non-empty, and nothing more is checked.
        const Result<CityCatalogue> catalogue = parseCityCatalogue(text);
        QCOMPARE(catalogue.has_value(), ok);
        if (!ok) {
            QVERIFY(!catalogue.error().isEmpty());
            return;
        }
        QCOMPARE(catalogue->entries.has_value(), entries >= 0);
        if (!catalogue->entries)
            return;
        QCOMPARE(catalogue->entries->size(), entries);
        QList<qint64> ids;
        // With no favourites and false, filterCities yields every well-formed entry, so ids holds
        // exactly the cities the row expects.
        for (const ListedCity &listed : filterCities(*catalogue->entries, {}, false))
            ids << listed.city.id;
        QCOMPARE(ids, cities);
        if (entries > 0)
            QCOMPARE(catalogue->entries->first().text, firstText);
    }

    void arrival_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("idBefore");
        QTest::addColumn<qint64>("idAfter");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("log"); // "-> WARNING: *" matches any warning

        // The look-up runs only when the current id is 0. It logs this line first, then one line
        // per matching entry.
        const QStringList lookUp { "-> WARNING: No ID preferences found..." };
        const QJsonObject other = city(3, "Тула", "1", "2");
        QTest::newRow("id set: no look-up")
            << textOf(catalogueOf({ city(5, "Омск", "100", "200") })) << qint64(7) << qint64(7)
            << true << QStringList {};
        QTest::newRow("id 0, one match")
            << textOf(catalogueOf({ other, city(5, "Омск", "100", "200") })) << qint64(0)
            << qint64(5) << true << lookUp + QStringList { "-> New ID is 5" };
        QTest::newRow("id 0, no match")
            << textOf(catalogueOf({ other })) << qint64(0) << qint64(0) << true << lookUp;
        // Each entry whose row and col equal the current 100 and 200 sets the id in turn. With 5
        // and 8 matching, the final id is 8 and both are logged.
        QTest::newRow("id 0, two matches: the last wins")
            << textOf(catalogueOf(
                   { city(5, "Омск", "100", "200"), other, city(8, "Омск 2", "100", "200") }))
            << qint64(0) << qint64(8) << true
            << lookUp + QStringList { "-> New ID is 5", "-> New ID is 8" };
        // Matching compares text, so a numeric row 100 does not equal the string "100".
        QTest::newRow("row as a number does not match")
            << QByteArray(R"({"cities":[{"id":5,"name":"Омск","row":100,"col":"200"}]})")
            << qint64(0) << qint64(0) << true << lookUp;
        // The look-up takes 5, then stops with a warning at the textual id "6". Entry 7 is never
        // reached, so the id stays 5.
        QTest::newRow("matching entry without an integer id stops the look-up")
            << QByteArray(R"({"cities":[{"id":5,"name":"A","row":"100","col":"200"},)"
                          R"({"id":"6","name":"B","row":"100","col":"200"},)"
                          R"({"id":7,"name":"C","row":"100","col":"200"}]})")
            << qint64(0) << qint64(5) << true
            << lookUp + QStringList { "-> New ID is 5", "-> WARNING: *" };
        QTest::newRow("entries that are not objects are passed over")
            << QByteArray(R"({"cities":[3,"x",null,{"id":5,"name":"A","row":"100","col":"200"}]})")
            << qint64(0) << qint64(5) << true << lookUp + QStringList { "-> New ID is 5" };
        // A catalogue without a city list is still accepted and stored, with a warning in place of
        // any match.
        QTest::newRow("no list of cities")
            << QByteArray(R"({"cities":5})") << qint64(0) << qint64(0) << true
            << lookUp + QStringList { "-> WARNING: *" };
        // Text that does not parse leaves the earlier catalogue and the id untouched and logs only
        // a warning.
        QTest::newRow("a JSON array") << QByteArray("[1,2]") << qint64(0) << qint64(0) << false
                                      << QStringList { "-> WARNING: *" };
        QTest::newRow("not JSON") << QByteArray("{\"cities\":[") << qint64(0) << qint64(0) << false
                                  << QStringList { "-> WARNING: *" };
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0) << false
                               << QStringList { "-> WARNING: *" };
    }

    void arrival()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, idBefore);
        QFETCH(qint64, idAfter);
        QFETCH(bool, accepted);
        QFETCH(QStringList, log);

        AppState state(defaultEndpoints());
        // A catalogue set beforehand shows whether an arrival replaces it or leaves it.
        const CityCatalogue earlier
            = cityCatalogueOf(catalogueOf({ city(9, "Прежний", "1", "1") }));
        state.setCitiesCatalogue(earlier);
        // The cell is set to 100 and 200 so that the rows' entries with that cell match.
        state.setCityId(idBefore);
        state.setCityRow("100");
        state.setCityCol("200");
        Catalogue catalogue(state);
        catalogue.catalogueArrived(text);

        QCOMPARE(state.cityId(), idAfter);
        // An accepted arrival stores exactly what cityCatalogueOf makes of the parsed text.
        QVERIFY(*state.citiesCatalogue()
            == (accepted ? cityCatalogueOf(QJsonDocument::fromJson(text).object()) : earlier));
        // The log must hold exactly the expected number of lines. A pattern ending in * matches by
        // prefix and is used where the warning text may vary.
        QCOMPARE(m_lines.size(), log.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log.at(i).endsWith('*'))
                QVERIFY2(m_lines.at(i).startsWith(log.at(i).chopped(1)), qPrintable(m_lines.at(i)));
            else
                QCOMPARE(m_lines.at(i), log.at(i));
        }
    }

    void nameOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case does not matter") << "абакан"
                                              << "Москва" << -1;
        QTest::newRow("Cyrillic capitals lower-cased") << "Омск"
                                                       << "омск" << 0;
        QTest::newRow("ё sorts with е") << "Зелёна-Гура"
                                        << "Зеленоградск" << -1;
        QTest::newRow("Ё before Я") << "Ёлкино"
                                    << "Яхрома" << -1;
        // ё and е tie as letters, so ё decides only when nothing else does, and then it sorts
        // after е.
        QTest::newRow("ё after е when all else is equal") << "ёж"
                                                          << "еж" << 1;
        QTest::newRow("prefix first") << "Омск"
                                      << "Омская" << -1;
        QTest::newRow("ą with a") << "Dąbrowa"
                                  << "Daszyna" << -1;
        // At the fifth character the blank in "Омск (РФ)" meets the а in "Омская", and the blank
        // comes first.
        QTest::newRow("blank before letters") << "Омск (РФ)"
                                              << "Омская" << -1;
    }

    void nameOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = compareCityNames(a, b);
        // Only the sign of compareCityNames is checked, and swapping the arguments must flip it.
        QCOMPARE((result > 0) - (result < 0), sign);
        const int reverse = compareCityNames(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);

        QList<ListedCity> cities { { City { 1, b, "1", "1" }, {} },
            { City { 2, a, "1", "1" }, {} } };
        // sortByName must agree with compareCityNames. Equal names (sign 0) leave the order
        // unchecked.
        sortByName(cities);
        if (sign < 0)
            QCOMPARE(cities.first().city.name, a);
        if (sign > 0)
            QCOMPARE(cities.first().city.name, b);
    }

    void walks_data()
    {
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<qint64>("previous");

        // Name order of 1..3: абакан (2), Москва (3), Омск (1).
        const QList<qint64> three { 1, 2, 3 };
        QTest::newRow("from Омск") << three << qint64(1) << qint64(2) << qint64(3);
        QTest::newRow("from абакан, wrapping back") << three << qint64(2) << qint64(3) << qint64(1);
        QTest::newRow("from Москва") << three << qint64(3) << qint64(1) << qint64(2);
        // A current city that is not a favourite still has a place in name order. From Тула (6)
        // the next is абакан, wrapping around, and the previous is Омск.
        QTest::newRow("current city not a favourite")
            << three << qint64(6) << qint64(2) << qint64(1);
        // Favourites 5, 4 and 1 sort as Ёлкино, Омск, Яхрома, so from Омск the next is Яхрома (4)
        // and the previous is Ёлкино (5).
        QTest::newRow("Ё after Я")
            << QList<qint64> { 5, 4, 1 } << qint64(1) << qint64(4) << qint64(5);
        // 99 has no entry and drops out. That leaves абакан and Омск, each the other's neighbour
        // in both directions.
        QTest::newRow("missing id skipped")
            << QList<qint64> { 1, 99, 2 } << qint64(2) << qint64(1) << qint64(1);
        // When the current favourite has no entry, the walk has no place to start and returns that
        // id unchanged.
        QTest::newRow("current favourite missing")
            << QList<qint64> { 1, 99, 2 } << qint64(99) << qint64(99) << qint64(99);
        // With no usable favourites, or with just one, both walks return the starting id.
        QTest::newRow("no favourite in the catalogue")
            << QList<qint64> { 98, 99 } << qint64(1) << qint64(1) << qint64(1);
        QTest::newRow("single favourite")
            << QList<qint64> { 3 } << qint64(3) << qint64(3) << qint64(3);
        QTest::newRow("no favourites") << QList<qint64> {} << qint64(1) << qint64(1) << qint64(1);
    }

    void walks()
    {
        QFETCH(QList<qint64>, favorites);
        QFETCH(qint64, from);
        QFETCH(qint64, next);
        QFETCH(qint64, previous);

        AppState state(defaultEndpoints());
        state.setCitiesCatalogue(walkCatalogue());
        state.setFavorites(favorites);
        Catalogue catalogue(state);
        // Both directions use the same catalogue and favourites. See walkCatalogue for the name
        // order behind the expected ids.
        QCOMPARE(catalogue.nextFavoriteCityId(from), next);
        QCOMPARE(catalogue.previousFavoriteCityId(from), previous);
    }

    void walksWithoutCatalogueFail()
    {
        AppState state(defaultEndpoints());
        Catalogue catalogue(state);
        state.setFavorites({ 1, 2 });
        // Without a catalogue, or with one whose cities member is not a list, the walk gives no id
        // rather than the starting id.
        QVERIFY(!catalogue.nextFavoriteCityId(1));
        QVERIFY(!catalogue.previousFavoriteCityId(1));
        state.setCitiesCatalogue(cityCatalogueOf({ { "cities", "not a list" } }));
        QVERIFY(!catalogue.nextFavoriteCityId(1));
    }

    void showNextAndPrevious()
    {
        AppState state(defaultEndpoints());
        int saves = 0;
        int reloads = 0;
        Catalogue catalogue(state);
        connect(&catalogue, &Catalogue::saveRequested, [&] { ++saves; });
        connect(&catalogue, &Catalogue::reloadRequested, [&] { ++reloads; });
        state.setCitiesCatalogue(walkCatalogue());
        state.setFavorites({ 1, 2, 3 });
        state.setCityId(1);
        state.setCityName("Омск");
        state.setCityRow("10");
        state.setCityCol("11");

        QStringList order;
        connect(&state, &AppState::cityNameChanged, this, [&] { order << "name"; });
        connect(&state, &AppState::cityRowChanged, this, [&] { order << "row"; });
        connect(&state, &AppState::cityColChanged, this, [&] { order << "col"; });
        connect(&state, &AppState::cityIdChanged, this, [&] { order << "id"; });

        // showNextFavorite logs, sets name, row and col from the next entry, sets the id last, and
        // asks for one save and one reload.
        QVERIFY(catalogue.showNextFavorite());
        // The line names the city being left.
        QCOMPARE(m_lines, QStringList { "-> Next favorite city: Омск, row: 10, col: 11" });
        // The id changes last, so anything reacting to cityIdChanged already sees the new name and
        // cell.
        QCOMPARE(order, (QStringList { "name", "row", "col", "id" }));
        QCOMPARE(state.cityId(), 2);
        QCOMPARE(state.cityName(), QStringLiteral("абакан"));
        QCOMPARE(state.cityRow(), QStringLiteral("20"));
        QCOMPARE(state.cityCol(), QStringLiteral("21"));
        QCOMPARE(saves, 1);
        QCOMPARE(reloads, 1);

        // From абакан the previous favourite is Омск again, and the log names абакан as the city
        // being left.
        QVERIFY(catalogue.showPreviousFavorite());
        QCOMPARE(m_lines.constLast(),
            QStringLiteral("-> Previous favorite city: абакан, row: 20, col: 21"));
        QCOMPARE(state.cityId(), 1);
        QCOMPARE(state.cityName(), QStringLiteral("Омск"));
        QCOMPARE(saves, 2);

        // The favourites themselves are left alone.
        QCOMPARE(state.favorites(), (QList<qint64> { 1, 2, 3 }));
    }

    void showChangesNothingWhenItCannot_data()
    {
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<qint64>("current");
        QTest::newRow("current favourite missing from the catalogue")
            << true << QList<qint64> { 1, 99 } << qint64(99);
        QTest::newRow("catalogue absent") << false << QList<qint64> { 1, 2 } << qint64(1);
        QTest::newRow("catalogue absent, no favourites") << false << QList<qint64> {} << qint64(1);
    }

    void showChangesNothingWhenItCannot()
    {
        QFETCH(bool, withCatalogue);
        QFETCH(QList<qint64>, favorites);
        QFETCH(qint64, current);

        AppState state(defaultEndpoints());
        int saves = 0;
        int reloads = 0;
        Catalogue catalogue(state);
        connect(&catalogue, &Catalogue::saveRequested, [&] { ++saves; });
        connect(&catalogue, &Catalogue::reloadRequested, [&] { ++reloads; });
        if (withCatalogue)
            state.setCitiesCatalogue(walkCatalogue());
        state.setFavorites(favorites);
        state.setCityId(current);
        state.setCityName("Прежний");
        QSignalSpy changes(&state, &AppState::cityNameChanged);

        // In each row the walk cannot reach a usable city. Neither call changes the state, emits a
        // signal or asks for a save or reload.
        QVERIFY(!catalogue.showNextFavorite());
        QVERIFY(!catalogue.showPreviousFavorite());
        QCOMPARE(state.cityId(), current);
        QCOMPARE(state.cityName(), QStringLiteral("Прежний"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(saves, 0);
        QCOMPARE(reloads, 0);
        QVERIFY(m_lines.filter("favorite city").isEmpty());
        // With a catalogue these cases log nothing. Without one, lines may be logged, but none
        // announces a move.
        if (withCatalogue)
            QVERIFY(m_lines.isEmpty());
    }

    void malformedEntries()
    {
        AppState state(defaultEndpoints());
        int saves = 0;
        Catalogue catalogue(state);
        connect(&catalogue, &Catalogue::saveRequested, [&] { ++saves; });
        // Only id 1 here is well-formed. The textual id 2, the numeric name on 3, the bare string,
        // the numeric row on 4 and the fractional id 6.5 are kept but unusable.
        state.setCitiesCatalogue(cityCatalogueOf(QJsonDocument::fromJson(R"({"cities":[
            {"id":1,"name":"Омск","row":"10","col":"11"},
            {"id":"2","name":"абакан","row":"20","col":"21"},
            {"id":3,"name":5,"row":"30","col":"31"},
            "Москва",
            {"id":4,"name":"Москва","row":40,"col":"41"},
            {"id":6.5,"name":"Тула","row":"60","col":"61"}
        ]})")
                                                     .object()));
        state.setFavorites({ 1, 2, 3, 4 });

        const QList<CatalogueEntry> entries = *catalogueList(state);
        // With favourites {1, 2, 3, 4}, true lists only the well-formed favourite 1. False finds
        // no well-formed non-favourite, since 6.5 is malformed.
        QCOMPARE(filterCities(entries, state.favorites(), true).size(), 1);
        QCOMPARE(filterCities(entries, state.favorites(), false).size(), 0);

        // The only well-formed favourite is its own neighbour.
        QCOMPARE(catalogue.nextFavoriteCityId(1), 1);
        // From 6, which is neither a favourite nor any entry's id, the walk still reaches 1. From
        // 4, a favourite whose entry is malformed, it returns 4, as for a missing favourite.
        QCOMPARE(catalogue.previousFavoriteCityId(6), 1);
        QCOMPARE(catalogue.nextFavoriteCityId(4), 4);

        // The current city's own entry is malformed: a warning, and the name
        // of one city never meets the cell of another.
        state.setCityId(4);
        state.setCityName("Прежний");
        QVERIFY(!catalogue.showNextFavorite());
        QCOMPARE(state.cityName(), QStringLiteral("Прежний"));
        // Row 339 is AppState's default, which shows that no other entry's cell was written.
        QCOMPARE(state.cityRow(), QStringLiteral("339"));
        QCOMPARE(state.cityId(), 4);
        QCOMPARE(saves, 0);
        // The only log line is the warning, and no move line appears.
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().startsWith("-> WARNING: "));
    }

    void toggle_data()
    {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QList<qint64>>("once");
        QTest::addColumn<QList<qint64>>("twice");
        // Removing keeps the order of the rest, and adding appends, so two toggles move 5 from the
        // middle to the end.
        QTest::newRow("a favourite: removed, then added at the end") << QList<qint64> { 3, 5,
            9 } << qint64(5) << QList<qint64> { 3, 9 } << QList<qint64> { 3, 9, 5 };
        QTest::newRow("not a favourite: added, then removed") << QList<qint64> { 3,
            5 } << qint64(9) << QList<qint64> { 3, 5, 9 } << QList<qint64> { 3, 5 };
        // Toggling needs no catalogue: an id no entry lists is added and removed like any other.
        QTest::newRow("id the catalogue lacks")
            << QList<qint64> {} << qint64(99) << QList<qint64> { 99 } << QList<qint64> {};
    }

    void toggle()
    {
        QFETCH(QList<qint64>, before);
        QFETCH(qint64, current);
        QFETCH(QList<qint64>, once);
        QFETCH(QList<qint64>, twice);

        AppState state(defaultEndpoints());
        QStringList calls;
        Catalogue catalogue(state);
        connect(&catalogue, &Catalogue::saveRequested, [&] { calls << "save"; });
        connect(&catalogue, &Catalogue::reloadRequested, [&] { calls << "reload"; });
        state.setFavorites(before);
        state.setCityId(current);
        catalogue.toggleFavoriteCity();
        QCOMPARE(state.favorites(), once);
        // Each toggle asks for a save and then a reload, in that order.
        QCOMPARE(calls, (QStringList { "save", "reload" }));
        catalogue.toggleFavoriteCity();
        QCOMPARE(state.favorites(), twice);
        QCOMPARE(calls.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
