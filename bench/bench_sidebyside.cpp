// Skyfold beside the floor (the smallest Material window with a tool bar, a
// label, one 540×540 picture and a round button), started alternately on the
// X display this runs on (an Xvfb of its own: see docs/benchmarks.md), each in a fresh
// home, and against the fake weather service. Prints each figure as a median
// with its spread and the ratio Skyfold / floor, since absolute times vary
// from machine to machine and with its load.
//
// "Picture on screen" is seen on the screen itself: a band across the middle
// of the window is grabbed every few milliseconds, and the picture counts as
// shown from the first grab after which the band no longer changes.
#include "bench/benchwait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Marks a figure that was not taken. Series::add drops it, so a start that fails or is cut short
// leaves no entry rather than a zero.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Both windows are 560×860 at the top left corner of the screen; the band
// crosses the forecast picture and the floor's picture alike.
const QRect band(0, 400, 560, 64);
constexpr int grabEveryMs = 8;
// The watch lasts 5 s; the peak memory read right after it is what the table calls peak RSS 0–5 s.
constexpr int watchMs = 5000;
// CPU time is read once, at the first grab at or after 3 s.
constexpr int cpuAtMs = 3000;
constexpr int idleMs = 3000;

struct App
{
    QString name;
    QString program;
    QStringList arguments;
    bool reloads = false; // answers F5 with a new retrieval
};

// Every figure starts as NaN; runOnDisplay fills those it reaches, and an early return leaves the
// rest NaN.
struct Figures
{
    double pictureMs = nan;
    double firstFrameMs = nan;
    double cpuMs = nan;
    double peakMb = nan;
    double wakeupsPerS = nan;
    double reloadGrowthMb = nan;
};

// Gives an empty array when the file cannot be opened. statusValue then gives NaN, and cpuMs finds
// too few fields and gives NaN too.
QByteArray readProc(qint64 pid, const char *file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the first line that starts with key and reads its first token after the key; for example
// "VmHWM:   123456 kB" gives 123456, in kB. NaN when no line matches.
double statusValue(const QByteArray &status, const char *key)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble();
    return nan;
}

// Cuts after the last ')', because the command name in parentheses may hold spaces or ')'. The
// rest starts at field 3 (the state), so indices 11 and 12 are fields 14 and 15. Clock ticks
// become ms; for example 150 ticks at 100 ticks/s give 1500 ms.
double cpuMs(qint64 pid)
{
    const QByteArray stat = readProc(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return nan;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble(); // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Every switch away from any thread of the process: a thread that wakes up
// and goes back to sleep adds one.
double contextSwitches(qint64 pid)
{
    // Sums over every thread listed under /proc/<pid>/task; a thread whose status cannot be
    // opened, for example one that ended after the listing, is skipped.
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray status = f.readAll();
        total += statusValue(status, "voluntary_ctxt_switches:")
            + statusValue(status, "nonvoluntary_ctxt_switches:");
    }
    return total;
}

// sync first writes dirty pages back, so they can be dropped too. Writing 3 drops the page cache
// with dentries and inodes; this needs root, and the false returned otherwise makes main skip the
// cold figures.
bool dropCaches()
{
    sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    return f.open(QIODevice::WriteOnly) && f.write("3\n") == 2;
}

// Grabs the band from the root window (id 0) and hashes its pixels; only whether two hashes are
// equal is used.
size_t grabBand(QScreen *screen)
{
    const QImage image
        = screen->grabWindow(0, band.x(), band.y(), band.width(), band.height()).toImage();
    return qHashBits(image.constBits(), size_t(image.sizeInBytes()));
}

// Points HOME and the XDG directories into the temporary home, so no settings or cache from an
// earlier start carry over. Inherited logging rules are removed; firstFrameOffscreen sets its own.
QProcessEnvironment freshEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.remove("QT_LOGGING_RULES");
    return env;
}

// Gives -1 when the program crashed, otherwise its exit code.
int run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One start on the X display: picture on screen, CPU of the first seconds,
// peak memory, wake-ups once idle and, for Skyfold, memory after reloads.
Figures runOnDisplay(const App &app, bool cold, int reloads)
{
    Figures figures;
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = freshEnvironment(home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    // The child's standard error is appended to the file named by SIDEBYSIDE_STDERR, or thrown
    // away when that is unset.
    process.setStandardErrorFile(
        qEnvironmentVariable("SIDEBYSIDE_STDERR", QProcess::nullDevice()), QIODevice::Append);
    // A reload is done when the finished look is built on a newly downloaded
    // picture (a rebuild alone logs "-> Mask: " too).
    int pictures = 0;
    // Pairs an "-> Image size: " line with the next "-> Mask: " line: Image size then Mask adds
    // one picture, while a Mask with no download before it adds nothing.
    bool downloaded = false;
    process.setReadChannel(QProcess::StandardOutput);
    // Only whole lines are read; a partly written line stays buffered until its end arrives.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.contains("-> Image size: "))
                downloaded = true;
            else if (downloaded && line.contains("-> Mask: ")) {
                downloaded = false;
                ++pictures;
            }
        }
    });
    // The result is not checked here; main asks for cold starts only when a first drop succeeded.
    if (cold)
        dropCaches();
    QScreen *screen = QGuiApplication::primaryScreen();
    // Each grab is kept as (ms since the start, hash of the band).
    QList<std::pair<double, size_t>> grabs;
    QElapsedTimer clock;
    clock.start();
    process.start(app.program, app.arguments);
    if (!process.waitForStarted(5000))
        return figures;
    const qint64 pid = process.processId();
    // Runs until 5 s have passed or the child ends; processEvents lets the standard output slot
    // above run between grabs.
    while (clock.elapsed() < watchMs && process.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        grabs.append({ clock.nsecsElapsed() / 1e6, grabBand(screen) });
        if (std::isnan(figures.cpuMs) && clock.elapsed() >= cpuAtMs)
            figures.cpuMs = cpuMs(pid);
        // When behind schedule there is no sleep, so the grabs catch up; for example after 10
        // grabs the next is due at 80 ms.
        const qint64 next = qint64(grabs.size()) * grabEveryMs;
        if (clock.elapsed() < next)
            QThread::msleep(ulong(next - clock.elapsed()));
    }
    // An early end still returns the CPU time if it was read after 3 s; the picture and memory
    // figures stay NaN.
    if (process.state() != QProcess::Running) {
        std::fprintf(
            stderr, "%s ended early (exit code %d)\n", qPrintable(app.name), process.exitCode());
        return figures;
    }
    // VmHWM is the resident high-water mark in kB; dividing by 1024 gives MiB.
    figures.peakMb = statusValue(readProc(pid, "status"), "VmHWM:") / 1024.0;
    const double switchesBefore = contextSwitches(pid);
    // Switches counted over three idle seconds, divided by 3, give wake-ups per second; for
    // example 30 switches give 10/s.
    skyfold::bench::sleepInEvents(idleMs);
    figures.wakeupsPerS = (contextSwitches(pid) - switchesBefore) / (idleMs / 1000.0);

    // The hash taken after the idle wait counts as the settled band. Walking back from the last
    // grab while the grabs equal it leaves pictureMs at the first grab of that final unchanged
    // stretch; for example with grabs changing until 1200 ms and equal from 1208 ms on, it is
    // 1208. If the last grab differs, pictureMs stays NaN.
    const size_t settled = grabBand(screen);
    for (qsizetype i = grabs.size() - 1; i >= 0 && grabs.at(i).second == settled; --i)
        figures.pictureMs = grabs.at(i).first;

    if (reloads > 0 && app.reloads) {
        // A person's F5 into the window, which has the keyboard focus.
        QProcess search;
        // The first line of the search output is taken as the window id.
        search.start("xdotool", { "search", "--pid", QString::number(pid) });
        search.waitForFinished(10000);
        const QString window
            = QString::fromLatin1(search.readAllStandardOutput()).section('\n', 0, 0);
        run("xdotool", { "windowfocus", "--sync", window });
        // VmRSS before the reloads, in kB.
        const double before = statusValue(readProc(pid, "status"), "VmRSS:");
        int done = 0;
        // Each F5 may take up to 10 s to bring a new picture; the first one that does not stops
        // the loop, and then no growth is recorded.
        for (; done < reloads; ++done) {
            const int seen = pictures;
            run("xdotool", { "key", "F5" });
            skyfold::bench::waitUntil(
                [&] { return pictures != seen || process.state() != QProcess::Running; }, 10000);
            if (pictures == seen)
                break;
        }
        // One second of settling before the memory is read again.
        skyfold::bench::sleepInEvents(1000);
        if (done == reloads)
            figures.reloadGrowthMb
                = (statusValue(readProc(pid, "status"), "VmRSS:") - before) / 1024.0;
        else
            std::fprintf(stderr, "%s: reload %d of %d did not finish\n", qPrintable(app.name),
                done + 1, reloads);
    }
    // Asks the child to end, kills it if it is still running after 5 s, then waits for it to be
    // reaped.
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    return figures;
}

// Start to the first frame, offscreen, seen through Qt's render-loop timing.
double firstFrameOffscreen(const App &app)
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = freshEnvironment(home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Turns on Qt's render-loop timing log, whose "Frame rendered" lines mark the first frame.
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop.debug=true");
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    double first = nan;
    QElapsedTimer clock;
    // Reads all the standard error that is waiting and searches it as one chunk; only the first
    // match sets the time.
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        if (process.readAllStandardError().contains("Frame rendered") && std::isnan(first))
            first = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    process.start(app.program, app.arguments);
    // Waits up to 20 s, or until the child ends; NaN is returned if no frame was seen.
    skyfold::bench::waitUntil(
        [&] { return !std::isnan(first) || process.state() == QProcess::NotRunning; }, 20000);
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    return first;
}

// Collects one figure over the runs and leaves out NaN. The median sorts a copy and averages the
// middle two on an even count; for example {3, 1, 4, 2} gives 2.5.
struct Series
{
    QList<double> values;
    void add(double v)
    {
        if (!std::isnan(v))
            values.append(v);
    }
    double median() const
    {
        if (values.isEmpty())
            return nan;
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        const qsizetype n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const
    {
        return values.isEmpty() ? nan : *std::min_element(values.begin(), values.end());
    }
    double max() const
    {
        return values.isEmpty() ? nan : *std::max_element(values.begin(), values.end());
    }
};

// A dash when there are no values; otherwise the scaled median, with the min–max range once there
// are two or more; for example 1234 ms at scale 0.001 with 3 decimals prints "1.234 s".
QString cell(const Series &s, double scale, int decimals, const QString &unit)
{
    if (s.values.isEmpty())
        return QStringLiteral("—");
    QString text = QString::number(s.median() * scale, 'f', decimals) + unit;
    if (s.values.size() > 1)
        text += QStringLiteral(" (%1–%2)")
                    .arg(QString::number(s.min() * scale, 'f', decimals),
                        QString::number(s.max() * scale, 'f', decimals));
    return text;
}

// The first three fields: the 1, 5 and 15 minute load averages.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_sidebyside needs an X display of its own: "
                   "xvfb-run -a -s \"-screen 0 1280x1024x24\" bench_sidebyside\n",
            stderr);
        return 2;
    }
    // The parent uses xcb too, so its screen grabs come from the same X display the children draw
    // on.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication qapp(argc, argv);
    int runs = 5;
    int reloads = 200;
    bool cold = true;
    // Several builds of Skyfold (--skyfold, repeated) are measured in the same
    // interleaved runs, so that a before and after share the machine's load.
    QStringList builds;
    const QStringList args = QCoreApplication::arguments();
    // --runs is kept at 1 or more and --reloads at 0 or more; unknown arguments, and flags with no
    // value after them, are ignored.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--reloads" && i + 1 < args.size())
            reloads = std::max(0, args[++i].toInt());
        else if (args[i] == "--no-cold")
            cold = false;
        else if (args[i] == "--skyfold" && i + 1 < args.size())
            builds << args[++i];
    }
    if (builds.isEmpty())
        builds << QStringLiteral(SKYFOLD_BINARY);

    QProcess service;
    // Port 0 lets the system pick one; the service prints where it listens, and the loop below
    // reads that line.
    service.start(QStringLiteral(SKYFOLD_FAKE_SERVICE), { "--port", "0", "--quiet" });
    if (!service.waitForStarted(5000)) {
        std::fputs("cannot start the fake service\n", stderr);
        return 1;
    }
    QString base;
    QElapsedTimer wait;
    wait.start();
    while (base.isEmpty() && wait.elapsed() < 20000 && service.state() == QProcess::Running) {
        service.waitForReadyRead(200);
        static const QRegularExpression listening(QStringLiteral("Listening on (\\S+)"));
        const auto match = listening.match(QString::fromUtf8(service.readAllStandardOutput()));
        if (match.hasMatch())
            base = match.captured(1);
    }
    if (base.isEmpty()) {
        std::fputs("the fake service did not say where it listens\n", stderr);
        return 1;
    }

    std::vector<App> apps;
    for (const QString &build : builds) {
        // With one build the column is named Skyfold, otherwise it is named by its path. The floor
        // is appended last, and the table takes it as apps[n - 1].
        apps.push_back({ builds.size() == 1 ? QStringLiteral("Skyfold") : build, build,
            { "--service-url", base, "--settings-url", base + "/info.brisvane.skyfold.json" },
            true });
    }
    apps.push_back({ QStringLiteral("floor"), QStringLiteral(SKYFOLD_FLOOR_BINARY), {}, false });
    const size_t n = apps.size();

    // Tries one drop up front; if it fails, the cold starts are skipped for the whole run and a
    // note says so at the end.
    const bool canDrop = cold && dropCaches();
    const QString loadBefore = loadAverage();
    // One unmeasured start of each warms the caches for the warm figures.
    for (const App &app : apps)
        runOnDisplay(app, false, 0);

    std::vector<Series> warm(n), coldPicture(n), first(n), cpu(n), peak(n), wakeups(n), growth(n);
    for (int i = 0; i < runs; ++i) {
        for (size_t a = 0; a < n; ++a) {
            // Only the first run's starts do the reloads; the later ones measure just the start.
            const Figures f = runOnDisplay(apps[a], false, i == 0 ? reloads : 0);
            warm[a].add(f.pictureMs);
            cpu[a].add(f.cpuMs);
            peak[a].add(f.peakMb);
            wakeups[a].add(f.wakeupsPerS);
            growth[a].add(f.reloadGrowthMb);
        }
        // The shortest figure spreads most: three interleaved starts a run.
        for (int k = 0; k < 3; ++k) {
            // Each pass starts every app once offscreen, so the three starts per app are
            // interleaved with the others.
            for (size_t a = 0; a < n; ++a)
                first[a].add(firstFrameOffscreen(apps[a]));
        }
        // Cold starts come after the warm and offscreen starts of the same run.
        if (canDrop) {
            for (size_t a = 0; a < n; ++a)
                coldPicture[a].add(runOnDisplay(apps[a], true, 0).pictureMs);
        }
        std::fprintf(stderr, "run %d of %d done\n", i + 1, runs);
    }

    // scale converts the stored unit for printing, for example ms × 0.001 gives s; goal is printed
    // as text in the floor's row.
    struct Row
    {
        const char *figure;
        const std::vector<Series> *s;
        double scale;
        int decimals;
        const char *unit;
        const char *goal;
    };
    const Row rows[] = {
        { "start → forecast picture on screen, Xvfb, warm caches", &warm, 0.001, 3, " s", "≤ 1.2" },
        { "start → forecast on screen, Xvfb, cold caches", &coldPicture, 0.001, 3, " s", "≤ 1.2" },
        { "start → first frame, offscreen", &first, 1, 0, " ms", "≤ 1.2" },
        { "CPU in the first 3 s, Xvfb, warm", &cpu, 0.001, 3, " s", "≤ 1.5" },
        { "peak RSS 0–5 s, Xvfb", &peak, 1, 1, " MiB", "≤ 1.1" },
        { "idle wake-ups after the forecast", &wakeups, 1, 1, "/s", "keep 0" },
    };
    std::printf(
        "Skyfold beside the floor: %d interleaved runs each under Xvfb (%d starts offscreen),\n"
        "fresh home each run; medians (min–max). Load average before %s, after %s.\n\n",
        runs, runs * 3, qPrintable(loadBefore), qPrintable(loadAverage()));
    QString header = QStringLiteral("| Figure |");
    QString rule = QStringLiteral("|---|");
    // Each Skyfold build gets a value column and a ratio column; the floor comes last, with the
    // goal instead of a ratio.
    for (size_t a = 0; a + 1 < n; ++a) {
        header += QStringLiteral(" %1 | ratio |").arg(apps[a].name);
        rule += QStringLiteral("---|---|");
    }
    std::printf("%s floor | goal |\n%s---|---|\n", qPrintable(header), qPrintable(rule));
    // A dash when the ratio is NaN or infinite or the floor is 0; for example 900 / 750 gives
    // 1.20.
    const auto ratioText = [](double a, double floor) {
        const double ratio = a / floor;
        return std::isnan(ratio) || std::isinf(ratio) || floor == 0
            ? QStringLiteral("—")
            : QString::number(ratio, 'f', 2);
    };
    for (const Row &row : rows) {
        const std::vector<Series> &s = *row.s;
        QString line = QStringLiteral("| %1 |").arg(QString::fromUtf8(row.figure));
        for (size_t a = 0; a + 1 < n; ++a)
            line += QStringLiteral(" %1 | %2 |")
                        .arg(cell(s[a], row.scale, row.decimals, QLatin1String(row.unit)),
                            ratioText(s[a].median(), s[n - 1].median()));
        line += QStringLiteral(" %1 | %2 |")
                    .arg(cell(s[n - 1], row.scale, row.decimals, QLatin1String(row.unit)),
                        QString::fromUtf8(row.goal));
        std::printf("%s\n", qPrintable(line));
    }
    if (reloads > 0) {
        // The growth is stored in MiB; multiplying by 1.048576 gives MB, for example 2 MiB gives
        // +2.1 MB. A non-negative median gets a "+" sign.
        QString line = QStringLiteral("| RSS after %1 reloads (F5) |").arg(reloads);
        for (size_t a = 0; a + 1 < n; ++a) {
            const Series &g = growth[a];
            line += g.values.isEmpty() ? QStringLiteral(" — | — |")
                                       : QStringLiteral(" %1%2 MB | — |")
                                             .arg(g.median() >= 0 ? "+" : "")
                                             .arg(g.median() * 1.048576, 0, 'f', 1);
        }
        std::printf("%s — | ≤ +2 MB |\n", qPrintable(line));
    }
    if (cold && !canDrop)
        std::printf("\nCold caches skipped: /proc/sys/vm/drop_caches is not writable here.\n");
    // Stops the fake service, waiting up to 3 s for it to end.
    service.terminate();
    service.waitForFinished(3000);
    return 0;
}
