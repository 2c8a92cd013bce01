// Starts the real skyfold binary several times, offscreen, against the fake
// weather service on 127.0.0.1 and reports medians: cold start to the first
// frame, start to the forecast on screen, peak and steady resident memory,
// and (with --idle SECONDS) the CPU time used while idle.
//
// The first frame is seen through Qt's own render-loop timing lines, so the
// binary runs exactly as a user starts it.
#include "bench/benchstats.h"
#include "bench/benchwait.h"
#include "tools/fakeservice/fakeservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using skyfold::bench::median;

namespace {

// The figures of one start; -1 in a time means that moment was never seen, and memory is in kB as
// /proc gives it.
struct Run
{
    double firstFrameMs = -1;
    double forecastMs = -1;
    qint64 peakKb = 0;
    qint64 steadyKb = 0;
    double idleCpuMs = -1;
};

// The number after `key` in the process's /proc status, so "VmRSS:   81234 kB" gives 81234 (kB); 0
// when the file cannot be read or has no such line.
qint64 statusKb(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold spaces, so the fields are split after the last ')';
    // the state comes first, which makes indices 11 and 12 the utime and stime fields.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    // Clock ticks to milliseconds: 250 ticks at 100 ticks a second give 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

Run runOnce(const QString &binary, const QUrl &base, int idleSeconds)
{
    Run run;
    QTemporaryDir config;
    QProcess app;
    // An empty config directory for each run makes every start cold, and the logging rule has Qt
    // print a "Frame rendered" line on stderr for each frame.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop.debug=true");
    app.setProcessEnvironment(env);
    QElapsedTimer clock;
    bool maskSeen = false;
    QObject::connect(&app, &QProcess::readyReadStandardOutput, [&] {
        if (app.readAllStandardOutput().contains("-> Mask: "))
            maskSeen = true;
    });
    QObject::connect(&app, &QProcess::readyReadStandardError, [&] {
        const QByteArray err = app.readAllStandardError();
        if (!err.contains("Frame rendered"))
            return;
        // The first frame line after the start is the first frame; the first frame line after the
        // mask text has appeared on stdout counts as the forecast on screen.
        if (run.firstFrameMs < 0)
            run.firstFrameMs = clock.nsecsElapsed() / 1e6;
        if (maskSeen && run.forecastMs < 0)
            run.forecastMs = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    app.start(binary,
        { "--service-url", base.toString(), "--settings-url",
            base.toString() + "/info.brisvane.skyfold.json" });
    // Returns once the forecast frame is seen, the binary has exited, or 20 s have passed.
    skyfold::bench::waitUntil(
        [&] { return run.forecastMs >= 0 || app.state() == QProcess::NotRunning; }, 20000);
    const qint64 pid = app.processId();
    // Steady memory is read 1.5 s after that wait ends.
    skyfold::bench::sleepInEvents(1500);
    run.steadyKb = statusKb(pid, "VmRSS:");
    if (idleSeconds > 0) {
        const double before = cpuMs(pid);
        skyfold::bench::sleepInEvents(idleSeconds * 1000);
        run.idleCpuMs = cpuMs(pid) - before;
    }
    // The high-water mark is read last, so it also covers the idle period.
    run.peakKb = statusKb(pid, "VmHWM:");
    app.terminate();
    app.waitForFinished(5000);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication qapp(argc, argv); // the fake service paints its pictures
    int runs = 7;
    int idleSeconds = 0;
    const QStringList args = QCoreApplication::arguments();
    // Each option takes the next argument as its value, so the loop stops before the last
    // argument; unknown arguments are skipped.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = args[i + 1].toInt();
        if (args[i] == "--idle")
            idleSeconds = args[i + 1].toInt();
    }
    skyfold::fake::FakeWeatherService service;
    if (!service.listen()) {
        std::fputs("cannot start the fake service\n", stderr);
        return 1;
    }
    QList<double> first, forecast, peak, steady, idle;
    for (int i = 0; i < runs; ++i) {
        const Run r
            = runOnce(QStringLiteral(SKYFOLD_BINARY), service.baseUrl(), i == 0 ? idleSeconds : 0);
        first << r.firstFrameMs;
        forecast << r.forecastMs;
        peak << r.peakKb / 1024.0;
        steady << r.steadyKb / 1024.0;
        if (r.idleCpuMs >= 0)
            idle << r.idleCpuMs;
    }
    std::printf("skyfold start-up, offscreen, median of %d runs\n", runs);
    std::printf("  cold start to first frame:   %7.1f ms (target 150 ms)\n", median(first));
    std::printf("  start to forecast on screen: %7.1f ms\n", median(forecast));
    std::printf("  peak resident memory:        %7.1f MB (target 70 MB)\n", median(peak));
    std::printf("  steady resident memory:      %7.1f MB\n", median(steady));
    if (!idle.isEmpty())
        std::printf("  CPU while idle for %d s:     %7.1f ms\n", idleSeconds, idle.first());
    return 0;
}
