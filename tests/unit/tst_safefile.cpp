// Every file the application reads or writes of its own, with something in
// its place that is not a file it wrote: the start never waits, never grows,
// never crashes; what is there counts as absent with one warning, and a
// write never goes through a link into something that is not a file. Each
// case runs the real reader or writer, at its default location, in a child
// process, so that a reader that waits is seen to wait.
#include "app/windowplacement.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/preferences.h"
#include "sources/metnocache.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace skyfold;

namespace {

const QString lat = QStringLiteral("52.2298");
const QString lon = QStringLiteral("21.0117");

// The file each reader or writer uses, under the XDG folders given.
QString fileOf(const QString &user, const QString &config, const QString &cache)
{
    if (user == QLatin1String("preferences"))
        return config + QStringLiteral("/skyfold/skyfold.conf");
    if (user == QLatin1String("window"))
        return config + QStringLiteral("/skyfold/window.conf");
    return cache + QStringLiteral("/skyfold/metno-") + lat + QLatin1Char('_') + lon;
}

// The child: reads (or writes) the user's file at its default location, as
// the application does, and says whether it found (or wrote) anything.
int runChild(const QString &action, const QString &user)
{
#if !defined(__SANITIZE_ADDRESS__)
    // A reader that reads without bound fails here instead of taking the
    // machine's memory.
    const rlimit memory { rlim_t(2) << 30, rlim_t(2) << 30 };
    setrlimit(RLIMIT_AS, &memory);
#endif
    bool found = false;
    bool written = false;
    if (user == QLatin1String("preferences")) {
        QStringList lines;
        const LogTap tap([&lines](const QString &line) { lines << line; });
        AppState state(defaultEndpoints());
        Preferences prefs(state);
        QSignalSpy loaded(&prefs, &Preferences::loaded);
        prefs._loadPreferences();
        if (!loaded.wait(30000))
            return 2;
        found = !lines.contains(
            QStringLiteral("-> _loadPreferences(): null, null, null, null, null, []"));
        if (action == QLatin1String("--write")) {
            QSignalSpy saved(&prefs, &Preferences::saved);
            state.setCityName(QStringLiteral("Омск"));
            prefs._savePreferences();
            written = saved.wait(30000) && saved.first().first().toBool();
        }
    } else if (user == QLatin1String("window")) {
        found = readWindowPlace(defaultWindowPlaceFile()).has_value();
        if (action == QLatin1String("--write"))
            written
                = writeWindowPlace(defaultWindowPlaceFile(), { "eDP-1", QRect(1, 2, 300, 400) });
    } else {
        const MetnoCache cache;
        found = cache.load(lat, lon).has_value();
        if (action == QLatin1String("--write"))
            written = cache.store(lat, lon, { QByteArray("{}"), {}, {} });
    }
    flushLog();
    std::printf("found: %s\nwritten: %s\n", found ? "yes" : "no", written ? "yes" : "no");
    return 0;
}

struct ChildRun
{
    QStringList warnings;
    bool found = false;
    bool written = false;
};

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    QString config() const { return m_home->filePath(QStringLiteral("config")); }
    QString cache() const { return m_home->filePath(QStringLiteral("cache")); }

    // Runs the child; fails the test when it does not end within a minute
    // (it takes a fraction of a second) or does not end well.
    bool run(const QString &action, const QString &user, ChildRun *result,
        const QStringList &wrapper = {})
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache());
        child.setProcessEnvironment(env);
        QStringList command = wrapper;
        command << QCoreApplication::applicationFilePath() << action << user;
        child.start(command.takeFirst(), command);
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            qWarning("the child still waits after a minute");
            return false;
        }
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("the child ended badly (%d): %s", child.exitCode(), qPrintable(output));
            return false;
        }
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("-> WARNING: ")))
                result->warnings << line;
        }
        result->found = output.contains(QLatin1String("found: yes"));
        result->written = output.contains(QLatin1String("written: yes"));
        return true;
    }

    // Puts a thing of the kind at the path. False when it cannot be made.
    static bool make(const QString &kind, const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("named pipe"))
            return ::mkfifo(name.constData(), 0600) == 0;
        if (kind == QLatin1String("link to /dev/zero"))
            return QFile::link(QStringLiteral("/dev/zero"), path);
        if (kind == QLatin1String("directory"))
            return QDir().mkpath(path);
        if (kind == QLatin1String("dangling link"))
            return QFile::link(path + QStringLiteral(".gone"), path);
        if (kind == QLatin1String("link to a named pipe"))
            return ::mkfifo(QByteArray(name + ".pipe").constData(), 0600) == 0
                && QFile::link(path + QStringLiteral(".pipe"), path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("[General]\nx=1\ny=2\nwidth=300\nheight=400\n") < 0)
            return false;
        if (kind == QLatin1String("1 GB sparse file"))
            return file.resize(qint64(1) << 30);
        file.close();
        return kind == QLatin1String("unreadable file") && file.setPermissions({});
    }

    // The file of the row's user, with a thing of the row's kind in its
    // place; empty when it cannot be made.
    QString placed() const
    {
        QFETCH(QString, user);
        QFETCH(QString, kind);
        const QString path = fileOf(user, config(), cache());
        return QDir().mkpath(QFileInfo(path).absolutePath()) && make(kind, path) ? path : QString();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    void hostileFile_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kind");
        for (const char *reader : { "preferences", "window", "metno" }) {
            for (const char *kind : { "named pipe", "link to /dev/zero", "directory",
                     "1 GB sparse file", "unreadable file", "dangling link" }) {
                QTest::addRow("%s: %s", reader, kind) << reader << kind;
            }
        }
    }

    void hostileFile()
    {
        QFETCH(QString, user);
        QFETCH(QString, kind);
        const QString path = placed();
        QVERIFY(!path.isEmpty());
        QStringList wrapper;
        if (kind == QLatin1String("unreadable file") && ::geteuid() == 0) {
            // Root reads any file: the child runs without that right.
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("running as root, and without setpriv to give up the right to read any "
                      "file, no file is unreadable");
            wrapper << setpriv << QStringLiteral("--bounding-set")
                    << QStringLiteral("-dac_override,-dac_read_search");
        }
        ChildRun got;
        QVERIFY(run(QStringLiteral("--read"), user, &got, wrapper));
        QVERIFY(!got.found);
        QCOMPARE(got.warnings.size(), 1);
        QVERIFY2(got.warnings.first().contains(path), qPrintable(got.warnings.first()));
    }

    // What the application writes takes the place of a pipe, or of a link
    // to one, never writing into it (as it would into a device).
    void writeReplaces_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kind");
        for (const char *writer : { "preferences", "window", "metno" }) {
            QTest::addRow("%s: named pipe", writer) << writer << "named pipe";
            QTest::addRow("%s: link to a named pipe", writer) << writer << "link to a named pipe";
        }
    }

    void writeReplaces()
    {
        QFETCH(QString, user);
        QFETCH(QString, kind);
        const QString path = placed();
        QVERIFY(!path.isEmpty());
        ChildRun got;
        QVERIFY(run(QStringLiteral("--write"), user, &got));
        QVERIFY(got.written);
        const QFileInfo written(path);
        QVERIFY(written.isFile() && !written.isSymLink());
        QVERIFY(written.size() > 0);
        if (kind == QLatin1String("link to a named pipe")) {
            struct stat info
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path + ".pipe").constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && (args.at(1) == "--read" || args.at(1) == "--write"))
        return runChild(args.at(1), args.at(2));
    TestSafeFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safefile.moc"
