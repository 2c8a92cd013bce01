/*
 * Keeps the user's city id, name, row and column, the adv flag and the favourite ids between runs,
 * moving them between a settings file and the AppState. Loading and saving are each posted to the
 * event loop. A load reads the whole file under a size cap, checks each of the six keys with its
 * own parser and copies the accepted values into the state. A save copies the state on the
 * object's thread, then a one-thread pool serialises and writes that copy atomically and reports
 * back through a queued call to saveWritten. Saves asked for before the load finishes are counted
 * and replayed at its end.
 */
#include "home/preferences.h"

#include "base/appstate.h"
#include "base/citycatalogue.h"
#include "base/log.h"
#include "base/safefile.h"
#include "base/settingsfile.h"
#include "home/catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>

namespace skyfold {

namespace {

// The six keys of the file; the load, the count of unknown entries and the save all use this one
// set.
const QString keyId = QStringLiteral("id");
const QString keyCity = QStringLiteral("city");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");
const QString keyAdv = QStringLiteral("adv");
const QString keyFavorites = QStringLiteral("favorites");

// Shown in the load's log line in place of a value that was missing or refused.
const QString nullText = QStringLiteral("null");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// How a stored value looks in a warning: short, on one line.
QString shown(const QVariant &value)
{
    // A list value is joined with commas so it shows as a single string.
    QString text = value.typeId() == QMetaType::QStringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Example: a 100-character value shows as its first 60 characters followed by "...".
    if (text.size() > 60)
        text = text.left(60) + QStringLiteral("...");
    return text;
}

std::optional<qint64> parseInteger(const QVariant &value)
{
    // Native integers pass as they are; text must parse whole as a 64-bit integer, so "12" gives
    // 12, while "12a", "1.5", "" or a bool give nothing.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> parseText(const QVariant &value)
{
    // Only a real string counts; a number or a list is refused rather than converted.
    return isText(value) ? std::optional(value.toString()) : std::nullopt;
}

// Rows and columns go into the service's addresses unescaped: only decimal
// digits are accepted from the file.
std::optional<QString> parseDigits(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    // An empty row or column is refused as well, so an address never gets an empty part.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // Example: "042" passes, while "-3" and "1e2" are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text;
}

std::optional<bool> parseBool(const QVariant &value)
{
    // Accepts a real bool or exactly the lowercase texts "true" and "false"; "True" and "1" are
    // refused.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QList<qint64>> parseFavorites(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    QJsonParseError error {};
    // Example: "[12,7]", the form listJson writes, gives {12, 7} and "[]" gives an empty list;
    // "[12,\"x\"]" or "{}" gives nothing, because one bad item refuses the whole list instead of
    // being dropped.
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<qint64> ids;
    for (const QJsonValue &item : doc.array()) {
        const std::optional<qint64> id = jsonInteger(item);
        if (!id)
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

// A missing key gives nothing and no warning; a present key that its parser refuses gives nothing
// plus a warning naming the key, the expected form and the shortened value. The return type is the
// parser's, so each key keeps its own optional type.
template <typename Parse>
auto readKey(const QVariantMap &stored, const QString &key, const char *expected, Parse parse)
    -> decltype(parse(QVariant()))
{
    if (!stored.contains(key))
        return std::nullopt;
    const QVariant value = stored.value(key);
    auto parsed = parse(value);
    if (!parsed) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the stored \"%1\" is not %2 (%3); "
                           "it is ignored")
                .arg(key, QLatin1String(expected), shown(value)));
    }
    return parsed;
}

// Used only for log text; a status that is not listed falls through to "unknown error".
QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("no error");
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    return QStringLiteral("unknown error");
}

// The six keys take a few hundred bytes.
constexpr qint64 maxFileBytes = 1024 * 1024;

// Where QSettings keeps the user's settings of an application "skyfold" of
// an organisation "skyfold", found without making one: a QSettings reads its
// file as it is made.
QString defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .absoluteFilePath(QStringLiteral("skyfold/skyfold.conf"));
}

} // namespace

// Uses the default path; nothing is read until _loadPreferences runs.
Preferences::Preferences(AppState &state, QObject *parent)
    : Preferences(state, defaultFilePath(), parent)
{ }

Preferences::Preferences(AppState &state, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_filePath(filePath)
{
    // With a single thread the pool runs writes one at a time in the order they were started, so
    // an older copy of the values never lands after a newer one.
    m_writer.setMaxThreadCount(1);
}

Preferences::~Preferences()
{
    // Only after the load: before it the state may still hold its initial values, and writing them
    // would replace the stored ones. save runs here directly because queued calls to an object
    // being destroyed are dropped.
    if (m_loadFinished && m_savesQueued > 0)
        save();
    // Blocks until the write under way has finished, since that task uses this object's address.
    m_writer.waitForDone();
}

QString Preferences::listText(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    // Example: {12, 7} gives "[12, 7]", and an empty list gives "[]".
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString Preferences::listJson(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    // Example: {12, 7} gives "[12,7]", the form parseFavorites reads back.
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void Preferences::_loadPreferences()
{
    QMetaObject::invokeMethod(this, &Preferences::load, Qt::QueuedConnection);
}

void Preferences::_savePreferences()
{
    // Counted before posting, so the destructor knows a save is still pending if the object goes
    // before the event loop reaches it.
    ++m_savesQueued;
    QMetaObject::invokeMethod(this, &Preferences::save, Qt::QueuedConnection);
}

void Preferences::load()
{
    // A Refused outcome is logged and nothing is used; Read is parsed; any other outcome leaves
    // the values empty and logs nothing here.
    const FileRead file = readRegularFile(m_filePath, maxFileBytes, FileLinks::Follow);
    SettingsValues stored;
    if (file.outcome == FileRead::Outcome::Refused) {
        debugPrintEx(QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 is "
                                    "not read (%2; damaged?); nothing stored is used")
                         .arg(m_filePath, file.why));
    } else if (file.outcome == FileRead::Outcome::Read) {
        stored = settingsFromText(file.bytes);
    }
    // A partial read still counts: each key that settingsFromText did read is checked on its own
    // below.
    if (stored.status != QSettings::NoError) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 cannot be "
                           "read (%2); the values that could be read are used")
                .arg(m_filePath, statusText(stored.status)));
    }

    // QSettings reads random bytes without complaint; text that is not
    // UTF-8 tells a damaged file.
    if (file.outcome == FileRead::Outcome::Read) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoded text is discarded; only the decoder's error flag matters.
        [[maybe_unused]] const QString text = utf8.decode(file.bytes);
        if (utf8.hasError()) {
            debugPrintEx(
                QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 is "
                               "not UTF-8 text (damaged?); the values that could be read "
                               "are used")
                    .arg(m_filePath));
        }
    }

    // Each key is checked on its own, so a bad row does not discard a good id or city.
    const auto id = readKey(stored.values, keyId, "an integer", parseInteger);
    const auto city = readKey(stored.values, keyCity, "a text", parseText);
    const auto row = readKey(stored.values, keyRow, "a decimal number", parseDigits);
    const auto col = readKey(stored.values, keyCol, "a decimal number", parseDigits);
    const auto adv = readKey(stored.values, keyAdv, "true or false", parseBool);
    const auto favorites
        = readKey(stored.values, keyFavorites, "a JSON array of integers", parseFavorites);

    const QStringList known { keyId, keyCity, keyRow, keyCol, keyAdv, keyFavorites };
    qsizetype unknown = 0;
    // Example: a file holding id, city and two other keys counts 2 unknown entries; they are only
    // logged, and the next save leaves them out.
    for (auto it = stored.values.keyBegin(); it != stored.values.keyEnd(); ++it)
        unknown += known.contains(*it) ? 0 : 1;
    if (unknown > 0) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 holds %2 "
                           "unknown entries (damaged or foreign); they are ignored")
                .arg(m_filePath)
                .arg(unknown));
    }

    // Only keys that were present and accepted overwrite the state; any other key leaves what the
    // state already held.
    if (id)
        m_state.setCityId(*id);
    if (city)
        m_state.setCityName(*city);
    if (row)
        m_state.setCityRow(*row);
    if (col)
        m_state.setCityCol(*col);
    if (adv)
        m_state.setAdsRemoved(*adv);
    // Favourites differ: a missing or refused list still replaces the state's favourites, with an
    // empty list.
    const QList<qint64> ids = favorites.value_or(QList<qint64>());
    m_state.setFavorites(ids);

    debugPrintEx(QStringLiteral("-> _loadPreferences(): ")
        + QStringList { id ? QString::number(*id) : nullText, city.value_or(nullText),
            row.value_or(nullText), col.value_or(nullText), adv ? boolText(*adv) : nullText,
            listText(ids) }
              .join(QStringLiteral(", ")));

    // A stored id of 0 is looked up by its cell once the catalogue is there
    // (Catalogue), and checked after that.
    if (id != 0) {
        // The loaded id and city are copied into the lambda, so a later check uses them even if
        // the state has changed by then.
        const StoredCity stored { id, city };
        // When the catalogue is already there the city is checked at once and cityRepaired is not
        // emitted; otherwise one check waits for the catalogue's next change.
        if (m_state.citiesCatalogue()) {
            repairCurrentCity(m_state, stored);
        } else {
            // SingleShotConnection disconnects after the first emission, so later catalogue
            // changes trigger no further check.
            connect(
                &m_state, &AppState::citiesCatalogueChanged, this,
                [this, stored] {
                    if (repairCurrentCity(m_state, stored))
                        emit cityRepaired();
                },
                Qt::SingleShotConnection);
        }
    }

    // Set before the replay loop below, so the replayed saves pass save's load check instead of
    // being deferred again.
    m_loadFinished = true;
    m_state.setPrefsLoaded(true);
    emit loaded();

    // Saves asked for meanwhile now write the values the load has left.
    for (; m_savesWaiting > 0; --m_savesWaiting)
        _savePreferences();
}

void Preferences::save()
{
    // Every run, deferred or not, takes one off the pending count that the destructor checks.
    m_savesQueued = qMax(0, m_savesQueued - 1);
    if (!m_loadFinished) {
        // Deferred rather than dropped: load replays this many requests once the stored values are
        // in the state.
        ++m_savesWaiting;
        return;
    }
    struct Values
    {
        qint64 id;
        QString city, row, col;
        bool adv;
        QString favorites;
    };
    // Copied on the object's thread; the writer thread sees only these copies, never the live
    // state.
    const Values values { m_state.cityId(), m_state.cityName(), m_state.cityRow(),
        m_state.cityCol(), m_state.adsRemoved(), listJson(m_state.favorites()) };
    debugPrintEx(QStringLiteral("_savePreferences(): ")
        + QStringList { values.city, values.row, values.col, boolText(values.adv),
            listText(m_state.favorites()) }
              .join(QStringLiteral(", ")));

    // The path is copied into the task, so the file written is the one set when the save was asked
    // for.
    m_writer.start([this, values, path = m_filePath] {
        // Only the six keys: whatever else a damaged or foreign file held
        // goes with this write. The file is never read again: what the load
        // refused (a pipe, a huge file) is replaced whole, and a killed
        // process leaves either the old or the new values.
        const std::optional<QByteArray> text = settingsText({ { keyId, values.id },
            { keyCity, values.city }, { keyRow, values.row }, { keyCol, values.col },
            { keyAdv, values.adv }, { keyFavorites, values.favorites } });
        // Each step depends on the one before: no text, a failed directory creation or a failed
        // write each give false, and the later steps are skipped.
        const bool ok = text && QDir().mkpath(QFileInfo(path).absolutePath())
            && writeFileAtomically(path, *text, FileLinks::Follow);
        // Posted back to the object's thread, so saved is emitted there and not on the pool
        // thread.
        QMetaObject::invokeMethod(
            this, [this, ok] { saveWritten(ok); }, Qt::QueuedConnection);
    });
}

void Preferences::saveWritten(bool ok)
{
    // Every failure is logged as an access error, whichever step failed; the state keeps its
    // values either way.
    if (!ok) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _savePreferences(): the preferences file %1 cannot be "
                           "written (%2); the values stay in effect for this run")
                .arg(m_filePath, statusText(QSettings::AccessError)));
    }
    emit saved(ok);
}

} // namespace skyfold
