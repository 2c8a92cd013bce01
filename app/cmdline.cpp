/*
 * Turns the program's argument list into a CommandLine before the toolkit starts. parseCommandLine
 * first registers the toolkit's own options, hidden so that they pass through, and then the
 * program's options, and parses. It then settles the outcome in a fixed order: a parse error or
 * stray argument, help, version, the demo conflict, the three base addresses, the source name and
 * the settings address. The first failing check fills action and message and returns at once, so
 * only one error is ever reported. The endpoints start as the given defaults, and only options
 * that pass replace them.
 */
#include "app/cmdline.h"

#include "base/buildsettings.h"

#include <QCommandLineParser>

namespace skyfold {

namespace {
// An absolute http or https address with a host.
bool isWebAddress(const QUrl &url)
{
    // Strict parsing is done by the callers. Here a relative or host-less value fails because its
    // host is empty, and any scheme other than http or https fails, so a file or ftp address is
    // refused.
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// A base address as --service-url and --points-url take it: http or https,
// scheme and host (and port) only; the trailing slash is dropped.
std::optional<QString> baseAddress(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    // Only an empty path or a lone slash passes, with no query or fragment. A value ending in a
    // path such as /v1 is refused rather than having its path dropped.
    if (!isWebAddress(url) || (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // RemovePath drops the lone slash, so the same base results whether or not the slash was
    // given.
    return url.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
}

// A base address as --metno-url takes it: http or https with a path of its
// own; the trailing slash is dropped.
std::optional<QString> baseWithPath(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    // Unlike baseAddress, any path is kept; only a query or fragment refuses the value.
    if (!isWebAddress(url) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // StripTrailingSlash only trims the end: a path given as /a/b/ becomes /a/b, while /a/b stays
    // as it is.
    return url.toString(QUrl::StripTrailingSlash);
}

// The options that Qt's application object and its X11 platform take for
// themselves: accepted here, so that the parse leaves them to Qt.
QList<QCommandLineOption> qtOptions()
{
    // Each of these takes a value, so the parser consumes the following argument too. Without
    // that, the value after -platform or -display would be left as a positional argument and
    // refused below.
    static const char *const withValue[] = { "platform", "platformpluginpath", "platformtheme",
        "plugin", "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
        "display", "geometry", "title", "icon", "name", "visual", "ncols" };
    static const char *const flags[] = { "reverse", "cmap", "nograb", "dograb", "sync" };
    QList<QCommandLineOption> options;
    for (const char *name : withValue)
        options << QCommandLineOption(
            QString::fromLatin1(name), QString(), QStringLiteral("value"));
    for (const char *name : flags)
        options << QCommandLineOption(QString::fromLatin1(name));
    // Hidden from help, these still count as set options when given, so any of them also makes
    // separateInstance true.
    for (QCommandLineOption &option : options)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return options;
}
} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const Endpoints &defaults)
{
    // The endpoints begin as the defaults; each later step that succeeds overwrites one field.
    CommandLine result;
    result.endpoints = defaults;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Прогноз погоды: the 48-hour meteogram for one city at a time.\n"
                       "Qt's standard options (-platform, -qwindowgeometry, -display, ...) "
                       "work as well."));
    // Qt's options are single words after one dash, as -platform.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(qtOptions());
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
        QStringLiteral("Show the version and exit."));
    const QCommandLineOption service(QStringLiteral("service-url"),
        QStringLiteral("Base address of the weather service (default %1).")
            .arg(QLatin1String(build::serviceBase)),
        QStringLiteral("BASE"));
    const QCommandLineOption settings(QStringLiteral("settings-url"),
        QStringLiteral("Address of the remote settings document (default %1).")
            .arg(defaults.remoteSettingsUrl.toString()),
        QStringLiteral("URL"));
    const QCommandLineOption demo(QStringLiteral("demo"),
        QStringLiteral("Show made-up test data from a weather service started inside the "
                       "application on a free loopback port (no network needed)."));
    const QCommandLineOption source(QStringLiteral("source"),
        QStringLiteral("Forecast source: picture (the service's meteogram pictures), point (our "
                       "own meteogram drawn from the service's point API), metno (drawn from MET "
                       "Norway's forecast) or auto (point, and metno once the point API fails). "
                       "Stronger than the "
                       "\"source\" key of the remote settings document, which is stronger than "
                       "the build's choice (here %1).")
            .arg(QLatin1String(build::forecastSource)),
        QStringLiteral("SOURCE"));
    const QCommandLineOption points(QStringLiteral("points-url"),
        QStringLiteral("Base address of the service's point API (default %1), which is "
                       "reported to answer only from Polish addresses.")
            .arg(QLatin1String(build::pointsBase)),
        QStringLiteral("BASE"));
    const QCommandLineOption metno(QStringLiteral("metno-url"),
        QStringLiteral("Base address of MET Norway's Locationforecast 2.0 (default %1).")
            .arg(QLatin1String(build::metnoBase)),
        QStringLiteral("BASE"));
    // The order of registration is the order of the options in the help text.
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(service);
    parser.addOption(settings);
    // Without the demonstration build, --demo is never registered, so giving it is an
    // unknown-option parse error.
    if (SKYFOLD_DEMO)
        parser.addOption(demo);
    parser.addOption(source);
    parser.addOption(points);
    parser.addOption(metno);

    // parse, unlike process, neither prints nor exits. An unknown option or a missing value
    // therefore comes back here as errorText for main to show.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Error;
        result.message = parser.errorText();
        return result;
    }
    // The program takes no positional arguments; only the first stray one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message
            = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return result;
    }
    // Help wins over version and over every other option's value: with --help, a bad --source is
    // never checked.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // Parsed before any application object exists, so name the program here.
        result.message = parser.helpText().replace(
            QLatin1String("<executable_name>"), QLatin1String("skyfold"));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.message = QStringLiteral("skyfold %1 (build %2)")
                             .arg(QLatin1String(build::version), QLatin1String(build::buildNumber));
        return result;
    }
    // Help and version have returned above: whatever option is left shapes
    // this run, options added later included.
    result.separateInstance = !parser.optionNames().isEmpty();
    // The macro is tested first, so isSet is only asked about the demo option when it was
    // registered. The demonstration supplies all four addresses itself, so any address option
    // given with it is an error rather than being ignored.
    if (SKYFOLD_DEMO && parser.isSet(demo)) {
        if (parser.isSet(service) || parser.isSet(settings) || parser.isSet(points)
            || parser.isSet(metno)) {
            result.action = CommandLine::Action::Error;
            result.message = QStringLiteral("--demo brings its own service; it does not go with "
                                            "--service-url, --settings-url, --points-url or "
                                            "--metno-url");
            return result;
        }
        result.demo = true;
    }
    // Each address option replaces one base address for the run.
    const auto takeBase = [&](const QCommandLineOption &option,
                              std::optional<QString> (*parse)(const QString &), QString &base) {
        // An option that was not given leaves the default in base and lets the chain go on.
        if (!parser.isSet(option))
            return true;
        const QString value = parser.value(option);
        const std::optional<QString> parsed = parse(value);
        // On a bad value the lambda fills the error into result and returns false; the caller must
        // then return result at once.
        if (!parsed) {
            result.action = CommandLine::Action::Error;
            // names().constFirst() is the long name without dashes. The message then reads, for
            // instance, "--points-url: not an http(s) base address: " followed by the value as
            // given.
            result.message = QStringLiteral("--%1: not an http(s) base address: ")
                                 .arg(option.names().constFirst())
                + value;
            return false;
        }
        base = *parsed;
        return true;
    };
    // The || chain stops at the first failure, so the service address is judged first, and a bad
    // one hides any error in the later two. --points-url goes through the same strict check as
    // --service-url; --metno-url gets the check that keeps a path.
    if (!takeBase(service, baseAddress, result.endpoints.serviceBase)
        || !takeBase(points, baseAddress, result.endpoints.pointsBase)
        || !takeBase(metno, baseWithPath, result.endpoints.metnoBase))
        return result;
    if (parser.isSet(source)) {
        const QString value = parser.value(source);
        // An unknown name leaves source empty, which the test below catches.
        result.source = forecastSourceFromName(value);
        if (!result.source) {
            result.action = CommandLine::Action::Error;
            result.message
                = QStringLiteral("--source: not picture, point, metno or auto: ") + value;
            return result;
        }
    }
    if (parser.isSet(settings)) {
        const QString value = parser.value(settings);
        // Unlike the base options, the settings address keeps its path and any query; only the
        // scheme and host are checked.
        const QUrl url(value, QUrl::StrictMode);
        if (!isWebAddress(url)) {
            result.action = CommandLine::Action::Error;
            result.message = QStringLiteral("--settings-url: not an http(s) address: ") + value;
            return result;
        }
        result.endpoints.remoteSettingsUrl = url;
    }
    // Reaching here means action is still Run.
    return result;
}

} // namespace skyfold
