// skyfold-fake-service: the fake weather service as a process, for running
// the application by hand or from end-to-end tests without the internet.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "fakeservice.h"

using namespace skyfold::fake;

// Parses the options, hands the mode and settings keys to applyControl, checks latency and port
// itself, listens and runs the event loop; a bad argument exits with 2, a failed listen with 1.
int main(int argc, char *argv[])
{
    // Pictures are painted with QPainter and need fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("skyfold-fake-service"));

    // Built from allModes(), so the help text lists every mode the parser will accept.
    QStringList modeNames;
    for (Mode m : allModes())
        modeNames << modeName(m);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fake weather service for Skyfold on 127.0.0.1.\nModes: ")
        + modeNames.join(QStringLiteral(", ")));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Port to listen on (0: any free one)."), QStringLiteral("N"),
        QStringLiteral("0"));
    const QCommandLineOption page(QStringLiteral("page"),
        QStringLiteral("Mode of the service page."), QStringLiteral("MODE"), QStringLiteral("ok"));
    const QCommandLineOption picture(QStringLiteral("picture"),
        QStringLiteral("Mode of the meteogram picture."), QStringLiteral("MODE"),
        QStringLiteral("ok"));
    const QCommandLineOption settings(QStringLiteral("settings"),
        QStringLiteral("Mode of the settings document."), QStringLiteral("MODE"),
        QStringLiteral("ok"));
    const QCommandLineOption points(QStringLiteral("points"),
        QStringLiteral("Mode of the point API (run list and meteogram data)."),
        QStringLiteral("MODE"), QStringLiteral("ok"));
    const QCommandLineOption metno(QStringLiteral("metno"),
        QStringLiteral("Mode of MET Norway's Locationforecast 2.0 (under %1/complete).")
            .arg(QLatin1String(skyfold::fake::metnoPath)),
        QStringLiteral("MODE"), QStringLiteral("ok"));
    const QCommandLineOption width(QStringLiteral("width"),
        QStringLiteral("Meteogram width: 540 or 630."), QStringLiteral("W"), QStringLiteral("540"));
    // No default here: the key is only inserted below when given, which leaves the service on the
    // latest run.
    const QCommandLineOption run(QStringLiteral("run"),
        QStringLiteral("Model run as yyyyMMddHH (UTC); default: the latest one."),
        QStringLiteral("STAMP"));
    const QCommandLineOption build(QStringLiteral("build"),
        QStringLiteral("\"build\" of the settings document."), QStringLiteral("TEXT"),
        QStringLiteral("1"));
    const QCommandLineOption updateUrl(QStringLiteral("update-url"),
        QStringLiteral("\"update_url\" of the settings document."), QStringLiteral("TEXT"),
        QStringLiteral("false"));
    const QCommandLineOption url(QStringLiteral("url"),
        QStringLiteral("\"url\" of the settings document; default: this service's "
                       "picture address template."),
        QStringLiteral("TEMPLATE"));
    const QCommandLineOption slow(QStringLiteral("slow-interval"),
        QStringLiteral("Milliseconds per byte in the slow mode."), QStringLiteral("MS"),
        QString::number(FakeWeatherService::defaultSlowIntervalMs));
    const QCommandLineOption source(QStringLiteral("source"),
        QStringLiteral("\"source\" of the settings document (left out when not given)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption latency(QStringLiteral("latency"),
        QStringLiteral("Milliseconds added to every answer, as from a service far away."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption quiet(
        QStringLiteral("quiet"), QStringLiteral("Do not print a line per request."));
    parser.addOptions({ port, page, picture, settings, points, metno, width, run, build, updateUrl,
        url, source, slow, latency, quiet });
    // Exits the process on --help or an unknown option, before any service exists.
    parser.process(app);

    FakeWeatherService service;
    // The command line takes the same keys as the control route, so both
    // are checked by one piece of code.
    QHash<QString, QString> values {
        { QStringLiteral("page"), parser.value(page) },
        { QStringLiteral("picture"), parser.value(picture) },
        { QStringLiteral("settings"), parser.value(settings) },
        { QStringLiteral("points"), parser.value(points) },
        { QStringLiteral("metno"), parser.value(metno) },
        { QStringLiteral("width"), parser.value(width) },
        { QStringLiteral("build"), parser.value(build) },
        { QStringLiteral("update_url"), parser.value(updateUrl) },
        { QStringLiteral("slow_ms"), parser.value(slow) },
    };
    // Optional keys are added only when set, so applyControl keeps the service's own defaults for
    // them.
    if (parser.isSet(run))
        values.insert(QStringLiteral("run"), parser.value(run));
    if (parser.isSet(url))
        values.insert(QStringLiteral("url"), parser.value(url));
    if (parser.isSet(source))
        values.insert(QStringLiteral("source"), parser.value(source));
    QString error;
    // On a bad value applyControl changes nothing and fills error, which is printed as is.
    if (!service.applyControl(values, &error)) {
        std::fprintf(stderr, "skyfold-fake-service: %s\n", qPrintable(error));
        return 2;
    }
    bool latencyOk = false;
    const int latencyMs = parser.value(latency).toInt(&latencyOk);
    // Accepts 0 to 60000 ms; "abc" or "-5" is refused with exit code 2 rather than left to
    // setLatency, which would clamp a negative value to 0.
    if (!latencyOk || latencyMs < 0 || latencyMs > 60000) {
        std::fprintf(
            stderr, "skyfold-fake-service: bad latency '%s'\n", qPrintable(parser.value(latency)));
        return 2;
    }
    // Latency has to be set before listen(), which comes next.
    service.setLatency(latencyMs);
    bool portOk = false;
    const uint wanted = parser.value(port).toUInt(&portOk);
    // Without this check a value such as 65536 would wrap to 0 in the quint16 cast and silently
    // mean any free port.
    if (!portOk || wanted > 65535) {
        std::fprintf(
            stderr, "skyfold-fake-service: bad port '%s'\n", qPrintable(parser.value(port)));
        return 2;
    }
    // listen() returns 0 on failure; with --port 0 a success returns the port that was picked,
    // never 0.
    if (service.listen(quint16(wanted)) == 0) {
        std::fprintf(stderr, "skyfold-fake-service: cannot listen on 127.0.0.1:%u\n", wanted);
        return 1;
    }

    QTextStream out(stdout);
    // With --port 0 this line is where the chosen port shows.
    out << "Listening on " << service.baseUrl().toString() << Qt::endl;
    out << "Settings document: " << service.settingsUrl().toString() << Qt::endl;
    if (!parser.isSet(quiet)) {
        // The lambda holds out by reference, which stays valid because out lives until app.exec()
        // returns.
        QObject::connect(
            &service, &FakeWeatherService::requestReceived, [&out](const RequestRecord &r) {
                // One line per request: UTC time with milliseconds, method, path with "?query"
                // only when the query is not empty, then the target and the mode that answered.
                out << r.time.toString(Qt::ISODateWithMs) << ' ' << r.method << ' ' << r.path
                    << (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query) << " -> "
                    << r.target << ' ' << r.mode << Qt::endl;
            });
    }
    // Serves until the process is stopped; the event loop's exit code becomes the process's.
    return app.exec();
}
