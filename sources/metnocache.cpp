/*
 * Keeps each MET Norway answer in its own file under the cache folder, named by a prefix and the
 * coordinates. A file holds a text header and then the raw body. The header is a magic line, then
 * expires, last-modified, length and the SHA-256 of the body, then a blank line. load parses and
 * verifies a file and deletes it on any mismatch. store writes header and body atomically, then
 * trims the folder to maxEntries by modification time.
 */
#include "sources/metnocache.h"

#include "base/log.h"
#include "base/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>

namespace skyfold {

namespace {

constexpr char magic[] = "skyfold-metno-cache 1";
constexpr char prefix[] = "metno-";
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

QByteArray digest(const QByteArray &body)
{
    // Hex text, so it compares directly with the value on the sha256 header line.
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// "key value" on a line of its own, the value possibly empty.
std::optional<QByteArray> field(const QByteArray &line, const char *key)
{
    const QByteArray head = QByteArray(key) + ' ';
    if (!line.startsWith(head))
        return std::nullopt;
    // Everything after the key and one space: "length 42" gives "42", and "expires " gives an
    // empty value.
    return line.mid(head.size());
}

// The file's entry, or why it is not one.
std::optional<MetnoCache::Entry> readEntry(const QByteArray &data, QString *why)
{
    // The header is sought in the first 1024 bytes only; of the split lines just the first six are
    // used, the sixth being the empty line that ends the header.
    const QList<QByteArray> lines = data.left(1024).split('\n');
    if (lines.size() < 6 || lines[0] != magic || !lines[5].isEmpty()) {
        *why = QStringLiteral("not a kept answer");
        return std::nullopt;
    }
    const auto expires = field(lines[1], "expires");
    const auto modified = field(lines[2], "last-modified");
    const auto length = field(lines[3], "length");
    const auto sha = field(lines[4], "sha256");
    if (!expires || !modified || !length || !sha) {
        *why = QStringLiteral("a damaged header");
        return std::nullopt;
    }
    // The body starts after the six lines and their newlines; lines of 21, 8, 14, 9, 71 and 0
    // bytes put it at offset 129.
    qsizetype offset = 0;
    for (int i = 0; i < 6; ++i)
        offset += lines[i].size() + 1;
    bool ok = false;
    const qint64 size = length->toLongLong(&ok);
    // The stated length must cover every remaining byte exactly, so both a cut write and trailing
    // bytes reject the file.
    if (!ok || size < 0 || offset + size != data.size()) {
        *why = QStringLiteral("a cut or overlong body");
        return std::nullopt;
    }
    MetnoCache::Entry entry;
    entry.body = data.mid(offset);
    if (digest(entry.body) != *sha) {
        *why = QStringLiteral("a damaged body");
        return std::nullopt;
    }
    // An empty expires value becomes an invalid QDateTime, which marks the answer as already
    // stale.
    entry.expires = expires->isEmpty()
        ? QDateTime()
        : QDateTime::fromString(QString::fromLatin1(*expires), Qt::ISODate);
    entry.lastModified = *modified;
    return entry;
}

} // namespace

MetnoCache::MetnoCache(QString directory)
    : m_directory(std::move(directory))
{ }

QString MetnoCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/skyfold");
}

QString MetnoCache::filePath(const QString &lat, const QString &lon) const
{
    return m_directory + QLatin1Char('/') + QLatin1String(prefix) + lat + QLatin1Char('_') + lon;
}

std::optional<MetnoCache::Entry> MetnoCache::load(const QString &lat, const QString &lon) const
{
    // Only this class writes here, never a link.
    const QString path = filePath(lat, lon);
    const FileRead file = readRegularFile(path, maxFileBytes, FileLinks::Refuse);
    // A missing file is simply no entry, with nothing logged or removed.
    if (file.outcome == FileRead::Outcome::Absent)
        return std::nullopt;
    QString why = file.why;
    std::optional<Entry> entry;
    if (file.outcome == FileRead::Outcome::Read)
        entry = readEntry(file.bytes, &why);
    // Any other read outcome, or a header or body that fails to verify, logs the reason and
    // deletes the file.
    if (!entry) {
        debugPrintEx(QStringLiteral("-> WARNING: Discarding the kept MET Norway answer %1: %2")
                         .arg(path, why));
        QFile::remove(path);
    }
    return entry;
}

bool MetnoCache::store(const QString &lat, const QString &lon, const Entry &entry) const
{
    if (!QDir().mkpath(m_directory))
        return false;
    // An invalid expiry is written as an empty value, which load turns back into an invalid one.
    const QByteArray expires = entry.expires.isValid()
        ? entry.expires.toUTC().toString(Qt::ISODate).toLatin1()
        : QByteArray();
    QByteArray lastModified = entry.lastModified;
    // A newline would break the one-field-per-line header and shift every later line, so it
    // becomes a space.
    lastModified.replace('\n', ' ');
    const QByteArray header = QByteArray(magic) + "\nexpires " + expires + "\nlast-modified "
        + lastModified + "\nlength " + QByteArray::number(entry.body.size()) + "\nsha256 "
        + digest(entry.body) + "\n\n";
    if (!writeFileAtomically(filePath(lat, lon), header + entry.body, FileLinks::Refuse))
        return false;

    // The points asked longest ago go first.
    QFileInfoList kept
        = QDir(m_directory)
              .entryInfoList({ QLatin1String(prefix) + QLatin1Char('*') }, QDir::Files, QDir::Time);
    // QDir::Time sorts newest first, so the files from index maxEntries on are the oldest; with 24
    // files and a 25th written, the one at index 24 goes.
    for (qsizetype i = maxEntries; i < kept.size(); ++i)
        QFile::remove(kept[i].absoluteFilePath());
    return true;
}

void MetnoCache::remove(const QString &lat, const QString &lon) const
{
    QFile::remove(filePath(lat, lon));
}

} // namespace skyfold
