#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace skyfold {

class AppState;

// The user's city, crop choice and favourites between runs, in the
// platform's settings file (INI on Linux), read and written whole through
// the safe file reader. Both operations finish on a later
// turn of the event loop; callers never wait for them. The values to save
// are taken on the user-interface thread; the file is written, synced and
// replaced on a writer thread of its own, one save after the other, so a
// slow disk never stalls the window.
class Preferences : public QObject
{
    Q_OBJECT

public:
    // The standard location of the application's settings.
    explicit Preferences(AppState &state, QObject *parent = nullptr);
    // A settings file of one's own (tests, benchmarks).
    Preferences(AppState &state, const QString &filePath, QObject *parent = nullptr);
    // Runs a save still waiting for its turn and waits for the writes under
    // way: the last values reach the disk even when the run ends at once.
    ~Preferences() override;

    // Reads the six keys into the application state and sets prefsLoaded.
    void _loadPreferences();
    // Writes the values in effect when the write runs. A save asked for
    // before the load has read the store waits for it, so the initial values
    // can never overwrite the stored ones.
    void _savePreferences();

    bool loadFinished() const { return m_loadFinished; }
    QString filePath() const { return m_filePath; }

    // The log line's text form of a favourite list: "[12, 7]".
    static QString listText(const QList<qint64> &ids);
    // The stored form: JSON without blanks, "[12,7]".
    static QString listJson(const QList<qint64> &ids);

signals:
    // After the load's values are in the state and prefsLoaded is true.
    void loaded();
    // After one save has reached the file (or failed to).
    void saved(bool ok);
    // The catalogue came after the load and the loaded city was not one of
    // its cities: another city is now the current one.
    void cityRepaired();

private:
    void load();
    void save();
    void saveWritten(bool ok);

    AppState &m_state;
    QString m_filePath;
    bool m_loadFinished = false;
    int m_savesWaiting = 0; // asked for before the load finished
    int m_savesQueued = 0; // asked for, not yet run
    QThreadPool m_writer; // one thread: saves reach the file in order
};

} // namespace skyfold
