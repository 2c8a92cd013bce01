/*
 * Qt Test suite for Preferences, which loads six values (id, city, row, col, adv, favorites) from
 * an INI file into an AppState and writes them back. Each test function or data row gets a fresh
 * temporary directory and a LogTap from init. The tests call _loadPreferences and _savePreferences
 * and then wait for the loaded and saved signals, because both finish on a later turn of the event
 * loop. They check the state, the captured log lines and the file as read raw by fileValues. A
 * Catalogue triggers saves through toggleFavoriteCity and repairs stored cities it does not list.
 * main reruns this same binary as a child with --write-prefs or --repair-prefs, so the file is
 * read back by a process whose QSettings holds no copy of it.
 */
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/catalogue.h"
#include "home/preferences.h"

#include <QFileInfo>
#include <QPointF>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace skyfold;

namespace {

// The file as Qt wrote it, key by key (unquoted), read past QSettings'
// in-process cache.
QHash<QString, QString> fileValues(const QString &path)
{
    // A file that cannot be opened gives an empty hash, so a missing store compares equal to no
    // keys at all.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> values;
    // Section headers hold no '=' and are skipped, so keys from every section land in one hash. A
    // key that appears twice keeps its last value, because insert overwrites.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops lines without '=' and lines that start with '=', which would have an empty
        // key.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        // Only one pair of enclosing quotes is stripped. For example, favorites="[12,7]" yields
        // [12,7]. A value that is a single quote character (size 1) is kept as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
            && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq), value);
    }
    return values;
}

ino_t inodeOf(const QString &path)
{
    // Value-initialised, so the fields are zero if stat fails.
    struct stat info
    {
    };
    // Returns 0 when stat fails. Callers compare the inode before and after a save to tell whether
    // the file was replaced or rewritten in place.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

bool waitLoaded(Preferences &prefs)
{
    // The spy exists before loadFinished is checked, so a loaded signal sent after that check is
    // still recorded. A load that already finished returns true at once; otherwise the wait lasts
    // up to 5000 ms.
    QSignalSpy spy(&prefs, &Preferences::loaded);
    return prefs.loadFinished() || spy.wait(5000);
}

// The child process of persistsAcrossProcesses: loads, sets the values given
// on its command line, saves and exits once the save has reached the file.
int writeChild(const QStringList &args)
{
    // args is program, --write-prefs, path, id, city, row, col, adv, which is eight entries and
    // matches the size check in main.
    AppState state(defaultEndpoints());
    Preferences prefs(state, args.at(2));
    prefs._loadPreferences();
    // Exit code 2 means the load never finished.
    if (!waitLoaded(prefs))
        return 2;
    // The values are set only after the load has finished, because a load replaces these fields of
    // the state.
    state.setCityId(args.at(3).toLongLong());
    state.setCityName(args.at(4));
    state.setCityRow(args.at(5));
    state.setCityCol(args.at(6));
    state.setAdsRemoved(args.at(7) == QLatin1String("true"));
    // Fixed to { 12, 7 }, the list the parent expects to read back.
    state.setFavorites({ 12, 7 });
    QSignalSpy saved(&prefs, &Preferences::saved);
    prefs._savePreferences();
    // The saved signal carries a success flag. A failed save or a timeout gives exit code 1.
    const bool ok = saved.wait(5000) && saved.first().first().toBool();
    // The parent matches the save line in this process's standard output, so the log is flushed
    // before the process returns.
    flushLog();
    return ok ? 0 : 1;
}

// The catalogue as the application reads it, before the preferences.
void readCatalogue(Catalogue &catalogue)
{
    QFile asset(QString::fromLatin1(Catalogue::assetPath));
    // qFatal ends the whole process, because none of the catalogue tests can run without the
    // asset.
    if (!asset.open(QIODevice::ReadOnly))
        qFatal("the catalogue asset cannot be read");
    // Passes the raw asset bytes to the same slot that receives them in the application.
    catalogue.catalogueArrived(asset.readAll());
}

// The child process of damagedCityIsRepaired: starts as the application
// does (catalogue, then preferences), then the user presses Ctrl+D, whose
// save writes the city on screen.
int repairChild(const QString &path)
{
    AppState state(defaultEndpoints());
    // The catalogue is filled before Preferences exists, as at application start, so the load can
    // check the stored city against it immediately.
    Catalogue catalogue(state);
    readCatalogue(catalogue);
    Preferences prefs(state, path);
    // Without this connection the toggle would ask for a save that nothing performs, and the wait
    // below would time out.
    QObject::connect(&catalogue, &Catalogue::saveRequested, &prefs, &Preferences::_savePreferences);
    prefs._loadPreferences();
    if (!waitLoaded(prefs))
        return 2;
    QSignalSpy saved(&prefs, &Preferences::saved);
    // Toggles the city on screen in the favourites, which requests a save holding the repaired
    // city.
    catalogue.toggleFavoriteCity();
    const bool ok = saved.wait(5000) && saved.first().first().toBool();
    flushLog();
    return ok ? 0 : 1;
}

} // namespace

// Per-test fixture. init gives each function or data row its own directory and log capture, so no
// test sees another's files or lines.
class TestPreferences : public QObject
{
    Q_OBJECT

public:
    // Every log line written since the last init, in order, as delivered by the tap.
    QStringList lines;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogTap> m_tap;

    // A path inside this test's temporary directory. By default it is the preferences file itself.
    QString path(const char *name = "skyfold.conf") const
    {
        return m_dir->filePath(QLatin1String(name));
    }

    // Only lines with the warning prefix at their very start. Child-process output, which carries
    // a timestamp first, is filtered separately.
    QStringList warnings() const
    {
        QStringList result;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("-> WARNING: ")))
                result << line;
        }
        return result;
    }

    // Returns the first matching line, or a null QString when none matches, so a QCOMPARE against
    // an expected line fails visibly.
    QString lineStartingWith(const QString &prefix) const
    {
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line;
        }
        return QString();
    }

private slots:
    void init()
    {
        // Assigning a new directory destroys the previous QTemporaryDir, which removes the
        // previous test's files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        lines.clear();
        // The tap is created after lines is cleared, so nothing from an earlier test remains.
        m_tap = std::make_unique<LogTap>([this](const QString &line) { lines << line; });
    }

    // Dropping the tap stops lines from growing after the test function ends.
    void cleanup() { m_tap.reset(); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<dir>" puts a directory there
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("col");
        QTest::addColumn<bool>("adv");
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QString>("logLine"); // empty: not compared
        QTest::addColumn<QStringList>("warnedAbout");

        // The values the state keeps when the store gives nothing: id 1, this city, row 339, col
        // 241, adv false and no favourites.
        const QString kal = QStringLiteral("Калининград (РФ)");
        // The load log lists id, city, row, col, adv and favorites in that order, with null for
        // each key the file did not supply.
        const QString none
            = QStringLiteral("-> _loadPreferences(): null, null, null, null, null, []");
        const QStringList noWarning;

        // A null QByteArray means no file is written at all.
        QTest::newRow("empty store") << QByteArray() << qint64(1) << kal << "339"
                                     << "241" << false << QList<qint64> {} << none << noWarning;
        QTest::newRow("only favorites")
            << QByteArray("[General]\nfavorites=\"[3,5]\"\n") << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> { 3, 5 }
            << "-> _loadPreferences(): null, null, null, null, null, [3, 5]" << noWarning;
        QTest::newRow("all six") << QByteArray(
            "[General]\nid=12\ncity=Омск\nrow=100\ncol=200\nadv=true\n"
            "favorites=\"[12,7]\"\n")
                                 << qint64(12) << "Омск"
                                 << "100"
                                 << "200" << true << QList<qint64> { 12, 7 }
                                 << "-> _loadPreferences(): 12, Омск, 100, 200, true, [12, 7]"
                                 << noWarning;
        // A stored false logs as false, not null: the key counts as present.
        QTest::newRow("adv false")
            << QByteArray("[General]\nadv=false\n") << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> {}
            << "-> _loadPreferences(): null, null, null, null, false, []" << noWarning;

        // Values of the wrong kind count as absent; the others still load.
        QTest::newRow("id not an integer")
            << QByteArray("[General]\nid=abc\ncity=Омск\n") << qint64(1) << "Омск"
            << "339"
            << "241" << false << QList<qint64> {}
            << "-> _loadPreferences(): null, Омск, null, null, null, []" << QStringList { "id" };
        // Zero is a valid stored id here. It loads and logs as 0 instead of falling back to 1.
        QTest::newRow("id 0") << QByteArray("[General]\nid=0\n") << qint64(0) << kal << "339"
                              << "241" << false << QList<qint64> {}
                              << "-> _loadPreferences(): 0, null, null, null, null, []"
                              << noWarning;
        // yes is not accepted as a boolean, so adv alone is warned about and dropped, while
        // row=100 still loads.
        QTest::newRow("adv not a boolean")
            << QByteArray("[General]\nadv=yes\nrow=100\n") << qint64(1) << kal << "100"
            << "241" << false << QList<qint64> {}
            << "-> _loadPreferences(): null, null, 100, null, null, []" << QStringList { "adv" };
        // Neither value is all digits, so both keys are dropped and both are named in warnings.
        QTest::newRow("row and col not digits")
            << QByteArray("[General]\nrow=\"1&x=2\"\ncol=abc\n") << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> {} << none << QStringList { "row", "col" };
        // An unquoted comma makes QSettings read the value as a string list, which is not text, so
        // city is rejected.
        QTest::newRow("city split into a list")
            << QByteArray("[General]\ncity=a, b\n") << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> {} << none << QStringList { "city" };
        // The cases are an object, a non-integer element, a string element, an unquoted list that
        // QSettings splits at its comma, text that is not JSON, and a number with more digits than
        // qint64 can hold. In each case favorites is dropped and id=4 still loads.
        for (const char *favorites : { "\"{\\\"a\\\":1}\"", "\"[3,5.5]\"", "\"[3,\\\"x\\\"]\"",
                 "[3,5]", "oops", "\"[99999999999999999999]\"" }) {
            QTest::addRow("favorites %s", favorites)
                << QByteArray("[General]\nid=4\nfavorites=") + favorites + '\n'
                << qint64(4) << kal << "339"
                << "241" << false << QList<qint64> {}
                << "-> _loadPreferences(): 4, null, null, null, null, []"
                << QStringList { "favorites" };
        }

        // A store that cannot be read: a warning, the defaults, and the load ends.
        QByteArray noise(4096, Qt::Uninitialized);
        // The fixed seed makes the noise the same on every run.
        QRandomGenerator generator(42);
        // 4096 bytes filled as 1024 32-bit words.
        generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        // An empty logLine skips the comparison of the load line, and the number of warnings is
        // not fixed for this row.
        QTest::newRow("random bytes")
            << noise << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> {} << QString() << QStringList {};
        QTest::newRow("directory in its place")
            << QByteArray("<dir>") << qint64(1) << kal << "339"
            << "241" << false << QList<qint64> {} << none << QStringList {};
    }

    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, id);
        QFETCH(QString, city);
        QFETCH(QString, row);
        QFETCH(QString, col);
        QFETCH(bool, adv);
        QFETCH(QList<qint64>, favorites);
        QFETCH(QString, logLine);
        QFETCH(QStringList, warnedAbout);

        // For these two rows only a non-empty list of warnings is required, not an exact count.
        const bool damaged
            = QByteArray(QTest::currentDataTag()) == "random bytes" || content == "<dir>";
        if (content == "<dir>") {
            // mkpath on the file's own path leaves a directory where the store should be.
            QVERIFY(QDir().mkpath(path()));
        } else if (!content.isNull()) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        AppState state(defaultEndpoints());
        // Preset so the test shows the loaded list replacing it. For the empty store the result is
        // {}, not { 1, 2 }.
        state.setFavorites({ 1, 2 }); // replaced, never merged
        Preferences prefs(state, path());
        prefs._loadPreferences();
        // Checked right after the call: the load must not complete synchronously.
        QVERIFY(!state.prefsLoaded()); // finishes on a later turn
        QVERIFY(waitLoaded(prefs));

        QVERIFY(state.prefsLoaded());
        QCOMPARE(state.cityId(), id);
        QCOMPARE(state.cityName(), city);
        QCOMPARE(state.cityRow(), row);
        QCOMPARE(state.cityCol(), col);
        QCOMPARE(state.adsRemoved(), adv);
        QCOMPARE(state.favorites(), favorites);
        if (!logLine.isEmpty())
            QCOMPARE(lineStartingWith(QStringLiteral("-> _loadPreferences(): ")), logLine);
        // Exactly one load line is logged, whatever the file held.
        QCOMPARE(lines.filter(QRegularExpression("^-> _loadPreferences\\(\\): ")).size(), 1);

        const QStringList warned = warnings();
        if (damaged)
            QVERIFY2(!warned.isEmpty(), "a damaged store is reported");
        else
            QCOMPARE(warned.size(), warnedAbout.size());
        // Each expected key must appear in double quotes in at least one warning.
        for (const QString &key : warnedAbout) {
            QVERIFY2(!warned.filter(QLatin1Char('"') + key + QLatin1Char('"')).isEmpty(),
                qPrintable(key + QStringLiteral(" is named in a warning")));
        }
    }

    void saveWritesTheSixKeys()
    {
        AppState state(defaultEndpoints());
        Preferences prefs(state, path());
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QSignalSpy saved(&prefs, &Preferences::saved);

        state.setCityId(12);
        state.setCityName(QStringLiteral("Омск"));
        state.setCityRow(QStringLiteral("100"));
        state.setCityCol(QStringLiteral("200"));
        state.setAdsRemoved(true);
        state.setFavorites({ 12, 7 });
        prefs._savePreferences();
        // Still empty straight after the call, which shows the save runs on a later turn.
        QVERIFY(saved.isEmpty()); // finishes on a later turn
        QVERIFY(saved.wait());
        QCOMPARE(saved.first().first().toBool(), true);
        // The save log leaves out the id and prints the list with spaces.
        QCOMPARE(lines.last(), QStringLiteral("_savePreferences(): Омск, 100, 200, true, [12, 7]"));

        // The file holds favorites as compact JSON inside quotes, which fileValues strips.
        const QHash<QString, QString> expected { { "id", "12" }, { "city", "Омск" },
            { "row", "100" }, { "col", "200" }, { "adv", "true" }, { "favorites", "[12,7]" } };
        QCOMPARE(fileValues(path()), expected);

        // The next save replaces the file by rename: a kill in between
        // leaves the old file or the new one, never a torn one.
        const ino_t before = inodeOf(path());
        state.setFavorites({});
        prefs._savePreferences();
        QVERIFY(saved.wait());
        QCOMPARE(fileValues(path()).value("favorites"), QStringLiteral("[]"));
        // A different inode shows a new file was renamed over the old one.
        QVERIFY(inodeOf(path()) != before);
    }

    // The store is rewritten whole: entries a damaged file brought along do
    // not outlive the first save, so the warning is not repeated at every start.
    void saveDropsUnknownEntries()
    {
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // zoom, the percent-encoded key and Window/geometry are the three unknown entries.
            file.write("[General]\nid=4\nzoom=3\n%3C%3E=x\n[Window]\ngeometry=1\n");
        }
        AppState state(defaultEndpoints());
        {
            // The inner scope destroys this Preferences before the file is inspected.
            Preferences prefs(state, path());
            prefs._loadPreferences();
            QVERIFY(waitLoaded(prefs));
            QCOMPARE(warnings().filter(QStringLiteral("holds 3 unknown entries")).size(), 1);
            QSignalSpy saved(&prefs, &Preferences::saved);
            prefs._savePreferences();
            QVERIFY(saved.wait());
        }
        QCOMPARE(QSet<QString>(fileValues(path()).keyBegin(), fileValues(path()).keyEnd()),
            (QSet<QString> { "id", "city", "row", "col", "adv", "favorites" }));
        // fileValues merges sections, so the absence of the Window section is checked on the raw
        // bytes.
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("[Window]"));

        lines.clear();
        // A second load of the rewritten file must warn about nothing and still find the stored id
        // 4.
        Preferences again(state, path());
        again._loadPreferences();
        QVERIFY(waitLoaded(again));
        QCOMPARE(warnings(), QStringList());
        QCOMPARE(state.cityId(), 4);
    }

    void favoritesAfterToggles()
    {
        AppState state(defaultEndpoints());
        Preferences prefs(state, path());
        // Counts reloadRequested, which each toggle is expected to emit once.
        int reloads = 0;
        Catalogue catalogue(state);
        // A lambda connection, so each toggle saves through the same Preferences.
        connect(&catalogue, &Catalogue::saveRequested, [&] { prefs._savePreferences(); });
        connect(&catalogue, &Catalogue::reloadRequested, [&] { ++reloads; });
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QSignalSpy saved(&prefs, &Preferences::saved);

        state.setFavorites({ 3, 5 });
        state.setCityId(9);
        // City 9 is not in [3,5], so the toggle appends it, giving [3,5,9].
        catalogue.toggleFavoriteCity();
        QVERIFY(saved.wait());
        QCOMPARE(fileValues(path()).value("favorites"), QStringLiteral("[3,5,9]"));
        QCOMPARE(lines.last(),
            QStringLiteral("_savePreferences(): Калининград (РФ), 339, 241, false, [3, 5, 9]"));

        state.setCityId(5);
        // City 5 is already a favourite, so this toggle removes it, giving [3,9].
        catalogue.toggleFavoriteCity();
        QVERIFY(saved.wait());
        QCOMPARE(fileValues(path()).value("favorites"), QStringLiteral("[3,9]"));
        QCOMPARE(reloads, 2);
    }

    // A save asked for before the load has read the store must not write the
    // initial values over the stored ones.
    void saveBeforeLoad_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("save, then load") << true;
        QTest::newRow("load, then save in the same turn") << false;
    }

    void saveBeforeLoad()
    {
        QFETCH(bool, saveFirst);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "[General]\nid=12\ncity=Омск\nrow=100\ncol=200\nadv=true\nfavorites=\"[12,7]\"\n");
        }
        AppState state(defaultEndpoints());
        Preferences prefs(state, path());
        QSignalSpy saved(&prefs, &Preferences::saved);
        // Both orders are requested within one turn, before the asynchronous load has read the
        // file.
        if (saveFirst) {
            prefs._savePreferences();
            prefs._loadPreferences();
        } else {
            prefs._loadPreferences();
            prefs._savePreferences();
        }
        // Exactly one save runs, and only after the load, so it writes the stored values back
        // instead of the initial ones.
        QVERIFY(saved.wait());
        QCOMPARE(saved.size(), 1);

        // The pattern matches both the load line and the save line. The load line must come first.
        const QStringList written = lines.filter(QRegularExpression("Preferences\\(\\): "));
        QCOMPARE(written,
            (QStringList { "-> _loadPreferences(): 12, Омск, 100, 200, true, [12, 7]",
                "_savePreferences(): Омск, 100, 200, true, [12, 7]" }));
        QCOMPARE(fileValues(path()).value("city"), QStringLiteral("Омск"));
        QCOMPARE(fileValues(path()).value("favorites"), QStringLiteral("[12,7]"));
    }

    void twoSavesWriteTheLatestValues()
    {
        AppState state(defaultEndpoints());
        Preferences prefs(state, path());
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QSignalSpy saved(&prefs, &Preferences::saved);

        state.setCityName(QStringLiteral("Тула"));
        // Both saves are requested before either runs. Each one writes the values current when it
        // runs, so both log Омск.
        prefs._savePreferences();
        state.setCityName(QStringLiteral("Омск"));
        prefs._savePreferences();
        // QTRY_COMPARE keeps the event loop turning until both saved signals arrive.
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(lines.filter("_savePreferences(): ").size(), 2);
        for (const QString &line : lines.filter("_savePreferences(): "))
            QVERIFY2(line.startsWith("_savePreferences(): Омск, "), qPrintable(line));
        QCOMPARE(fileValues(path()).value("city"), QStringLiteral("Омск"));
    }

    // The run may end right after a command: its save still reaches the file.
    void lastSaveSurvivesTheEnd()
    {
        AppState state(defaultEndpoints());
        // Held by a unique_ptr so it can be destroyed before the event loop turns.
        auto prefs = std::make_unique<Preferences>(state, path());
        prefs->_loadPreferences();
        QVERIFY(waitLoaded(*prefs));
        state.setCityName(QStringLiteral("Омск"));
        prefs->_savePreferences();
        prefs.reset(); // before the save's turn of the event loop came
        // Read straight after destruction without waiting, so the pending save must have been
        // written during destruction.
        QCOMPARE(fileValues(path()).value("city"), QStringLiteral("Омск"));
    }

    void failedSaveWarnsAndKeepsTheValues()
    {
        // A regular file where the folder should be: nothing can be written.
        {
            // An empty regular file named blocker makes blocker/skyfold.conf unreachable, since
            // its parent is not a directory.
            QFile blocker(path("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QString target = path("blocker") + QStringLiteral("/skyfold.conf");
        AppState state(defaultEndpoints());
        Preferences prefs(state, target);
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QSignalSpy saved(&prefs, &Preferences::saved);

        state.setCityName(QStringLiteral("Омск"));
        state.setAdsRemoved(true);
        prefs._savePreferences();
        QVERIFY(saved.wait());
        // The saved signal reports false for the failed write.
        QCOMPARE(saved.first().first().toBool(), false);
        QCOMPARE(warnings().filter("_savePreferences()").size(), 1);
        QVERIFY(warnings().constLast().contains("cannot be written"));
        // The in-memory values survive the failure.
        QCOMPARE(state.cityName(), QStringLiteral("Омск"));
        QCOMPARE(state.adsRemoved(), true);
        QVERIFY(!QFile::exists(target));
    }

    // A damaged file never shows or saves a city that is not one of the
    // catalogue: the start repairs it (from the stored id, else the name,
    // else the default city) with one warning, and the next save writes a
    // whole city, which a later start loads without complaint.
    void damagedCityIsRepaired_data()
    {
        QTest::addColumn<QByteArray>("content"); // after [General]; %VARIANT% a stored point
        QTest::addColumn<qint64>("id"); // the catalogue city shown
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QStringList>("warned"); // a part of each warning, in order

        // %1 is the stored id, city, row and col; %2 says how the city was replaced.
        const QString replaced = "the stored city %1 is not a city of the catalogue; it is "
                                 "replaced %2";
        // No stored id, so the logged id is the default 1, while the stored name maps to city 46.
        QTest::newRow("cut to a name and a column")
            << QByteArray("city=Варшава (Польша)\ncol=2\n") << qint64(46) << QList<qint64> {}
            << QStringList { replaced.arg("1, Варшава (Польша), 339, 2", "from its name") };
        // The stored id 46 wins over the Калининград name and cells.
        QTest::newRow("id of another city")
            << QByteArray("id=46\ncity=Калининград (РФ)\nrow=339\ncol=241\n") << qint64(46)
            << QList<qint64> {}
            << QStringList { replaced.arg("46, Калининград (РФ), 339, 241", "from its id") };
        // The unknown id 999 falls through to the known name, which gives 46.
        QTest::newRow("unknown id, known name")
            << QByteArray("id=999\ncity=Варшава (Польша)\nrow=1\ncol=2\n") << qint64(46)
            << QList<qint64> {}
            << QStringList { replaced.arg("999, Варшава (Польша), 1, 2", "from its name") };
        // Neither id nor name is known, so the default city 1 is used.
        QTest::newRow("nothing known")
            << QByteArray("id=999\ncity=Атлантида\nrow=1\ncol=2\n") << qint64(1) << QList<qint64> {}
            << QStringList { replaced.arg("999, Атлантида, 1, 2", "by the default city") };
        // A non-text city gets its own warning first; the repair then goes by id 46.
        QTest::newRow("a point for a name")
            << QByteArray("id=46\ncity=%VARIANT%\nrow=406\ncol=250\n") << qint64(46)
            << QList<qint64> {}
            << QStringList { "the stored \"city\" is not a text",
                   replaced.arg("46, Калининград (РФ), 406, 250", "from its id") };
        // Here a stored id of 0 counts as no id: it draws its own warning, and the name decides.
        QTest::newRow("stored id 0 and a cell of no city")
            << QByteArray("id=0\ncity=Варшава (Польша)\nrow=1\ncol=2\n") << qint64(46)
            << QList<qint64> {}
            << QStringList { "No ID preferences found...",
                   replaced.arg("0, Варшава (Польша), 1, 2", "from its name") };
        // 999 and 0 are dropped (two warnings' worth), while 46 and 12 are kept.
        QTest::newRow("favourites the catalogue lacks")
            << QByteArray("id=46\ncity=Варшава (Польша)\nrow=406\ncol=250\n"
                          "favorites=\"[46,999,12,0]\"\n")
            << qint64(46) << QList<qint64> { 46, 12 }
            << QStringList { "2 favourites are not cities of the catalogue; they are dropped" };
        // A consistent stored city: no warning, and the saved favourites become [46] after the
        // toggle.
        QTest::newRow("whole") << QByteArray("id=46\ncity=Варшава (Польша)\nrow=406\ncol=250\n")
                               << qint64(46) << QList<qint64> {} << QStringList {};
    }

    void damagedCityIsRepaired()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, id);
        QFETCH(QList<qint64>, favorites);
        QFETCH(QStringList, warned);
        if (content.contains("%VARIANT%")) {
            // As QSettings writes a value that is not text.
            QSettings point(path("point.conf"), QSettings::IniFormat);
            point.setValue("city", QPointF(2, 3));
            point.sync();
            const QHash<QString, QString> written = fileValues(path("point.conf"));
            content.replace("%VARIANT%", written.value("city").toUtf8());
        }
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\n" + content);
        }
        // The first start, in a process of its own: its warnings, then its save.
        QProcess child;
        // The child's QSettings has never seen the file, so its warnings describe the first start.
        child.start(QCoreApplication::applicationFilePath(), { "--repair-prefs", path() });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QStringList childWarnings;
        for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split('\n')) {
            if (line.contains("] -> WARNING: "))
                childWarnings << line.mid(line.indexOf("] -> WARNING: ") + 14);
        }
        // Same count and same order; each expected part must occur in the matching warning.
        QCOMPARE(childWarnings.size(), warned.size());
        for (qsizetype i = 0; i < warned.size(); ++i)
            QVERIFY2(childWarnings[i].contains(warned[i]), qPrintable(childWarnings[i]));

        // The save holds one whole city of the catalogue, the one shown.
        AppState state(defaultEndpoints());
        Catalogue catalogue(state);
        readCatalogue(catalogue);
        // The parent reads the catalogue itself to learn the name, row and col of the expected id.
        const auto entries = catalogueList(state);
        const auto entry = std::find_if(
            entries->begin(), entries->end(), [id](const CatalogueEntry &e) { return e.id == id; });
        QVERIFY(entry != entries->end());
        const QHash<QString, QString> saved = fileValues(path());
        QCOMPARE(saved.value("id"), QString::number(id));
        QCOMPARE(saved.value("city"), *entry->name);
        QCOMPARE(saved.value("row"), *entry->row);
        QCOMPARE(saved.value("col"), *entry->col);
        QList<qint64> toggled = favorites; // Ctrl+D on the city shown
        // Mirrors the toggle. For example, { 46, 12 } with id 46 gives { 12 }, and an empty list
        // gives { 46 }.
        if (!toggled.removeOne(id))
            toggled.append(id);
        // Compared through listJson, the same formatting Preferences uses when writing.
        QCOMPARE(saved.value("favorites"), Preferences::listJson(toggled));

        // The next start finds nothing to repair.
        lines.clear();
        // Cleared lines make this load's warnings alone visible. The saved city must now pass
        // unchanged.
        Preferences prefs(state, path());
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QCOMPARE(warnings(), QStringList());
        QCOMPARE(state.cityId(), id);
        QCOMPARE(state.favorites(), toggled);
    }

    // The catalogue may also come after the preferences: the city is then
    // repaired when it arrives, and the page asked to show the new one.
    void catalogueAfterThePreferences()
    {
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\ncity=Варшава (Польша)\ncol=2\n");
        }
        AppState state(defaultEndpoints());
        Catalogue catalogue(state);
        Preferences prefs(state, path());
        QSignalSpy repaired(&prefs, &Preferences::cityRepaired);
        prefs._loadPreferences();
        // Without a catalogue the load keeps the stored col 2 unrepaired.
        QVERIFY(waitLoaded(prefs));
        QCOMPARE(state.cityCol(), QStringLiteral("2"));
        // The catalogue arriving now triggers the repair: one cityRepaired, id 46 and col 250.
        readCatalogue(catalogue);
        QCOMPARE(repaired.size(), 1);
        QCOMPARE(state.cityId(), 46);
        QCOMPARE(state.cityCol(), QStringLiteral("250"));
    }

    // Only a regular file of at most 1 MiB is opened: anything else is
    // damaged, read as nothing with a warning (a named pipe would block the
    // start for good, a huge file take seconds), and left as it is until a
    // change is saved, which replaces it.
    void refusedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("named pipe") << "fifo"
                                    << "not a regular file" << true;
        // 1024 * 1024 + 1 bytes, one byte over the limit.
        QTest::newRow("over 1 MiB") << "big"
                                    << "1048577 bytes, more than 1 MiB" << true;
        // A directory cannot be renamed over, so the save fails and nothing replaces it.
        QTest::newRow("directory") << "dir"
                                   << "not a regular file" << false;
    }

    void refusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, replaced);
        if (kind == "fifo") {
            // 0600 gives the owner read and write only.
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        } else if (kind == "big") {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nid=12\ncity=Омск\n");
            // Valid content padded to one byte over 1 MiB, so the refusal rests only on size.
            QVERIFY(file.resize(1024 * 1024 + 1));
        } else {
            QVERIFY(QDir().mkpath(path()));
        }
        // Taken before the load, to show the load writes nothing.
        const QFileInfo before(path());

        AppState state(defaultEndpoints());
        Preferences prefs(state, path());
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        // Exactly one warning, naming the path and the reason for this row.
        QCOMPARE(warnings(),
            QStringList { QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 "
                                         "is not read (%2; damaged?); nothing stored is used")
                              .arg(path(), reason) });
        QCOMPARE(lineStartingWith("-> _loadPreferences(): "),
            QStringLiteral("-> _loadPreferences(): null, null, null, null, null, []"));
        QCOMPARE(state.cityId(), 1);
        QCOMPARE(QFileInfo(path()).size(), before.size()); // nothing saved by the load

        QSignalSpy saved(&prefs, &Preferences::saved);
        state.setAdsRemoved(true);
        prefs._savePreferences();
        QVERIFY(saved.wait());
        // A pipe or oversized file is replaced by a regular file holding adv=true, while a
        // directory stays.
        QCOMPARE(saved.first().first().toBool(), replaced);
        QCOMPARE(QFileInfo(path()).isFile(), replaced);
        if (replaced)
            QCOMPARE(fileValues(path()).value("adv"), QStringLiteral("true"));
    }

    // QSettings keeps one copy per file and process: only another process
    // shows what reached the disk.
    void persistsAcrossProcesses()
    {
        QProcess child;
        // The argument order matches the indices writeChild reads: path, id, city, row, col, adv.
        child.start(QCoreApplication::applicationFilePath(),
            { "--write-prefs", path(), "12", "Омск", "100", "200", "true" });
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitCode(), 0);
        // The child's line carries a bracketed timestamp with microseconds. MultilineOption makes
        // ^ and $ match at each line of the output.
        static const QRegularExpression stamped(
            "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}\\] "
            "_savePreferences\\(\\): Омск, 100, 200, true, \\[12, 7\\]$",
            QRegularExpression::MultilineOption);
        QVERIFY2(stamped.match(output).hasMatch(), qPrintable(output));

        AppState state(defaultEndpoints());
        // This process has not opened the file before, so it reads what the child left on disk.
        Preferences prefs(state, path());
        prefs._loadPreferences();
        QVERIFY(waitLoaded(prefs));
        QCOMPARE(lineStartingWith("-> _loadPreferences(): "),
            QStringLiteral("-> _loadPreferences(): 12, Омск, 100, 200, true, [12, 7]"));
        QCOMPARE(state.cityId(), 12);
        QCOMPARE(state.cityName(), QStringLiteral("Омск"));
        QCOMPARE(state.adsRemoved(), true);
        QCOMPARE(state.favorites(), (QList<qint64> { 12, 7 }));
    }
};

int main(int argc, char *argv[])
{
    // The same binary serves as the test runner and as both child processes, chosen by its
    // arguments.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly eight arguments select writeChild, matching the indices it reads.
    if (args.size() == 8 && args.at(1) == QLatin1String("--write-prefs"))
        return writeChild(args);
    if (args.size() == 3 && args.at(1) == QLatin1String("--repair-prefs"))
        return repairChild(args.at(2));
    // Any other command line runs the test functions.
    TestPreferences test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
