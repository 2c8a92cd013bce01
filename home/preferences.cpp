#include "home/preferences.h"

#include "base/appstate.h"
#include "base/citycatalogue.h"
#include "base/log.h"
#include "home/catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStringDecoder>

#include <optional>

namespace skyfold {

namespace {

const QString keyId = QStringLiteral("id");
const QString keyCity = QStringLiteral("city");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");
const QString keyAdv = QStringLiteral("adv");
const QString keyFavorites = QStringLiteral("favorites");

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
    QString text = value.typeId() == QMetaType::QStringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() > 60)
        text = text.left(60) + QStringLiteral("...");
    return text;
}

std::optional<qint64> parseInteger(const QVariant &value)
{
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
    return isText(value) ? std::optional(value.toString()) : std::nullopt;
}

// Rows and columns go into the service's addresses unescaped: only decimal
// digits are accepted from the file.
std::optional<QString> parseDigits(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text;
}

std::optional<bool> parseBool(const QVariant &value)
{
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

template <typename Parse>
auto readKey(const QSettings *settings, const QString &key, const char *expected, Parse parse)
    -> decltype(parse(QVariant()))
{
    if (!settings || !settings->contains(key))
        return std::nullopt;
    const QVariant value = settings->value(key);
    auto parsed = parse(value);
    if (!parsed) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the stored \"%1\" is not %2 (%3); "
                           "it is ignored")
                .arg(key, QLatin1String(expected), shown(value)));
    }
    return parsed;
}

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

// QSettings reads the whole file on the thread that opens it, and waits
// forever on a named pipe: only a regular file of at most 1 MiB (the six
// keys take a few hundred bytes) is opened. Why not, or nothing.
std::optional<QString> refusedFile(const QString &path)
{
    constexpr qint64 maxFileBytes = 1024 * 1024;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    if (info.size() > maxFileBytes)
        return QStringLiteral("%1 bytes, more than 1 MiB").arg(info.size());
    return std::nullopt;
}

QString defaultFilePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("skyfold"),
        QStringLiteral("skyfold"))
        .fileName();
}

} // namespace

Preferences::Preferences(AppState &state, QObject *parent)
    : Preferences(state, defaultFilePath(), parent)
{ }

Preferences::Preferences(AppState &state, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_filePath(filePath)
{
    m_writer.setMaxThreadCount(1);
}

Preferences::~Preferences()
{
    if (m_loadFinished && m_savesQueued > 0)
        save();
    m_writer.waitForDone();
}

QString Preferences::listText(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString Preferences::listJson(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void Preferences::_loadPreferences()
{
    QMetaObject::invokeMethod(this, &Preferences::load, Qt::QueuedConnection);
}

void Preferences::_savePreferences()
{
    ++m_savesQueued;
    QMetaObject::invokeMethod(this, &Preferences::save, Qt::QueuedConnection);
}

// Qt keeps one memory copy per settings file for the whole process, so a
// QSettings per operation costs little and gives each its own status.
void Preferences::load()
{
    std::optional<QSettings> opened;
    if (const std::optional<QString> refused = refusedFile(m_filePath)) {
        debugPrintEx(QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 is "
                                    "not read (%2; damaged?); nothing stored is used")
                         .arg(m_filePath, *refused));
    } else {
        opened.emplace(m_filePath, QSettings::NativeFormat);
    }
    const QSettings *settings = opened ? &*opened : nullptr;
    if (settings && settings->status() != QSettings::NoError) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 cannot be "
                           "read (%2); the values that could be read are used")
                .arg(m_filePath, statusText(settings->status())));
    }

    // QSettings reads random bytes without complaint; text that is not
    // UTF-8 tells a damaged file.
    if (QFile file(m_filePath); settings && file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        [[maybe_unused]] const QString text = utf8.decode(file.readAll());
        if (utf8.hasError()) {
            debugPrintEx(
                QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 is "
                               "not UTF-8 text (damaged?); the values that could be read "
                               "are used")
                    .arg(m_filePath));
        }
    }

    const auto id = readKey(settings, keyId, "an integer", parseInteger);
    const auto city = readKey(settings, keyCity, "a text", parseText);
    const auto row = readKey(settings, keyRow, "a decimal number", parseDigits);
    const auto col = readKey(settings, keyCol, "a decimal number", parseDigits);
    const auto adv = readKey(settings, keyAdv, "true or false", parseBool);
    const auto favorites
        = readKey(settings, keyFavorites, "a JSON array of integers", parseFavorites);

    const QStringList known { keyId, keyCity, keyRow, keyCol, keyAdv, keyFavorites };
    qsizetype unknown = 0;
    for (const QString &key : settings ? settings->allKeys() : QStringList())
        unknown += known.contains(key) ? 0 : 1;
    if (unknown > 0) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _loadPreferences(): the preferences file %1 holds %2 "
                           "unknown entries (damaged or foreign); they are ignored")
                .arg(m_filePath)
                .arg(unknown));
    }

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
        const StoredCity stored { id, city };
        if (m_state.citiesCatalogue()) {
            repairCurrentCity(m_state, stored);
        } else {
            connect(
                &m_state, &AppState::citiesCatalogueChanged, this,
                [this, stored] {
                    if (repairCurrentCity(m_state, stored))
                        emit cityRepaired();
                },
                Qt::SingleShotConnection);
        }
    }

    m_loadFinished = true;
    m_state.setPrefsLoaded(true);
    emit loaded();

    // Saves asked for meanwhile now write the values the load has left.
    for (; m_savesWaiting > 0; --m_savesWaiting)
        _savePreferences();
}

void Preferences::save()
{
    m_savesQueued = qMax(0, m_savesQueued - 1);
    if (!m_loadFinished) {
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
    const Values values { m_state.cityId(), m_state.cityName(), m_state.cityRow(),
        m_state.cityCol(), m_state.adsRemoved(), listJson(m_state.favorites()) };
    debugPrintEx(QStringLiteral("_savePreferences(): ")
        + QStringList { values.city, values.row, values.col, boolText(values.adv),
            listText(m_state.favorites()) }
              .join(QStringLiteral(", ")));

    // QSettings instances on different threads share one guarded copy of the
    // file; each gets its own status.
    m_writer.start([this, values, path = m_filePath] {
        // What the load refused is replaced whole, never read.
        if (refusedFile(path))
            QFile::remove(path);
        QSettings settings(path, QSettings::NativeFormat);
        // A new file replaces the old one by rename, so a killed process
        // leaves either the old or the new values, never a torn file.
        settings.setAtomicSyncRequired(true);
        // Only the six keys: whatever else a damaged or foreign file held
        // goes with this write.
        settings.clear();
        settings.setValue(keyId, values.id);
        settings.setValue(keyCity, values.city);
        settings.setValue(keyRow, values.row);
        settings.setValue(keyCol, values.col);
        settings.setValue(keyAdv, values.adv);
        settings.setValue(keyFavorites, values.favorites);
        settings.sync();
        QMetaObject::invokeMethod(
            this, [this, status = int(settings.status())] { saveWritten(status); },
            Qt::QueuedConnection);
    });
}

void Preferences::saveWritten(int result)
{
    // A format error means the file was damaged when it was read again
    // before the write; the write itself went through and replaced it.
    const auto status = QSettings::Status(result);
    if (status == QSettings::AccessError) {
        debugPrintEx(
            QStringLiteral("-> WARNING: _savePreferences(): the preferences file %1 cannot be "
                           "written (%2); the values stay in effect for this run")
                .arg(m_filePath, statusText(status)));
    } else if (status == QSettings::FormatError) {
        debugPrintEx(QStringLiteral("-> WARNING: _savePreferences(): the preferences file %1 was "
                                    "damaged; it has been rewritten")
                         .arg(m_filePath));
    }
    emit saved(status != QSettings::AccessError);
}

} // namespace skyfold
