#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace skyfold {

// MET Norway's last answer for each point, with what its terms ask a client
// to honour: not to ask again before Expires, and to ask with
// If-Modified-Since after it. One file a point in the user's cache folder; a
// file that cannot be read whole is removed, never trusted, and the folder
// keeps the points asked most recently only.
class MetnoCache
{
public:
    static constexpr int maxEntries = 24;

    struct Entry
    {
        QByteArray body;
        QDateTime expires; // UTC; invalid: already stale
        QByteArray lastModified; // as the service sent it; empty when it sent none
    };

    explicit MetnoCache(QString directory = defaultDirectory());
    // $XDG_CACHE_HOME/skyfold
    static QString defaultDirectory();
    QString directory() const { return m_directory; }
    void setDirectory(const QString &directory) { m_directory = directory; }

    // The kept answer for the point (the coordinates as sent); none when
    // there is no file, or when it was damaged and is now removed (logged).
    std::optional<Entry> load(const QString &lat, const QString &lon) const;
    // Keeps the answer, replacing the earlier one, and drops the points
    // asked longest ago beyond maxEntries. False when it cannot be written.
    bool store(const QString &lat, const QString &lon, const Entry &entry) const;
    void remove(const QString &lat, const QString &lon) const;

private:
    QString filePath(const QString &lat, const QString &lon) const;

    QString m_directory;
};

} // namespace skyfold
