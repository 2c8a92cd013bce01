// The real skyfold binary as a user meets it: started against the fake
// weather service on 127.0.0.1 with a fresh preference location, in a real
// window under Xvfb, driven with the mouse and the keyboard (xdotool), and
// judged by its log lines and by screenshots of its window.
#include "base/buildsettings.h"
#include "data/grid.h"
#include "data/pointanswer.h"
#include "meteogram/hourvalues.h"
#include "meteogram/meteogramdrawing.h"
#include "tools/fakeservice/fakeservice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace skyfold::fake;

namespace {

const QString binaryDir = QStringLiteral(SKYFOLD_BINARY_DIR);
const QString screensDir = QStringLiteral(SKYFOLD_SCREENS_DIR);
constexpr int windowWidth = 560;
constexpr int windowHeight = 860;

bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A modal dialog dims the page: the light title line is no longer light.
bool dimmed(const QImage &shot)
{
    return !shot.isNull() && shot.pixelColor(windowWidth / 2, 4).lightness() < 200;
}

bool undimmed(const QImage &shot)
{
    return !shot.isNull() && near(shot.pixelColor(windowWidth / 2, 4), QColor("#FEF9EE"), 6);
}

// The red error mark in the middle of the forecast area.
bool showsErrorMark(const QImage &shot)
{
    for (int dx = -20; dx <= 20; dx += 2)
        for (int dy = -20; dy <= 20; dy += 2)
            if (near(shot.pixelColor(shot.width() / 2 + dx, shot.height() / 2 + 14 + dy),
                    QColor("#F44336"), 40))
                return true;
    return false;
}

// A picture over the middle of the forecast area, where the waiting look and
// the error mark leave the blue page.
bool showsPicture(const QImage &shot)
{
    int blue = 0;
    for (int x = shot.width() / 2 - 100; x < shot.width() / 2 + 100; x += 4)
        for (int y = shot.height() / 2 - 100; y < shot.height() / 2 + 100; y += 4)
            blue += near(shot.pixelColor(x, y), QColor("#2196F3"), 12) ? 1 : 0;
    return blue < 50 * 50 / 10;
}

// The waiting look: the city's name in white over a white spinner, in the
// middle of the blue area.
bool showsWaitingLook(const QImage &shot)
{
    int white = 0;
    for (int x = shot.width() / 2 - 80; x < shot.width() / 2 + 80; ++x)
        for (int y = shot.height() / 2 - 60; y < shot.height() / 2 + 80; ++y)
            white += shot.pixelColor(x, y).lightness() > 235 ? 1 : 0;
    return white > 150;
}

// Which of the information dialogs a frame shows, by what only it has: the
// legend's cream paper, the about box's QR code (rows of black and white
// modules), the gesture help's solid blue info disc.
QString dialogShown(const QImage &shot)
{
    int cream = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            cream += near(shot.pixelColor(x, y), QColor("#FDF9EE"), 5) ? 1 : 0;
    if (cream > 5000)
        return "legend";
    // A solid patch of one colour, found on a grid.
    const auto patch = [&shot](int side, const std::function<bool(QColor)> &is,
                           const std::function<bool(int, int)> &also) {
        for (int y = 0; y + side < shot.height(); y += 4)
            for (int x = 0; x + side < shot.width(); x += 4) {
                bool solid = true;
                for (int dy = 0; dy < side && solid; dy += 2)
                    for (int dx = 0; dx < side && solid; dx += 2)
                        solid = is(shot.pixelColor(x + dx, y + dy));
                if (solid && also(x, y))
                    return true;
            }
        return false;
    };
    // The centre of a QR finder pattern: solid black with white on both
    // sides (a dimmed page has no white at all).
    const auto whiteWithin = [&shot](int y, int from, int to) {
        for (int x = std::max(0, from); x < std::min(shot.width(), to); ++x)
            if (shot.pixelColor(x, y).lightness() > 220)
                return true;
        return false;
    };
    if (patch(
            12, [](QColor c) { return c.lightness() < 50; },
            [&](int x, int y) {
                return whiteWithin(y + 6, x - 40, x) && whiteWithin(y + 6, x + 12, x + 52);
            }))
        return "about";
    if (patch(
            20, [](QColor c) { return near(c, QColor("#2196F3"), 12); },
            [](int, int) { return true; }))
        return "gesture-help";
    return {};
}

// One X server for the whole suite.
class XServer
{
public:
    // The server picks a free display and writes its number once it takes
    // clients.
    bool start()
    {
        server.start(QStringLiteral("Xvfb"),
            { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
        if (!server.waitForStarted(5000))
            return false;
        while (!server.canReadLine())
            if (!server.waitForReadyRead(10000))
                return false;
        const QByteArray number = server.readLine().trimmed();
        name = QLatin1Char(':') + QString::fromLatin1(number);
        return !number.isEmpty();
    }
    ~XServer()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
    QString name;
    QProcess server;
};

XServer *display = nullptr;

QProcessEnvironment displayEnv()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display->name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

int run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(displayEnv());
    p.start(program, args);
    // The fake service lives in this process: it must go on answering the
    // application while a tool runs.
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(5) && p.state() != QProcess::NotRunning && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

// The first visible window that matches, looked for again until one is
// there: a search gives up at once on an X error, when a window it queries is
// destroyed meanwhile, as Qt does with some of its own while it starts.
QString findWindow(const QStringList &criteria)
{
    QString id;
    const bool found = QTest::qWaitFor(
        [&] {
            QByteArray out;
            run("xdotool", QStringList { "search", "--onlyvisible" } + criteria, &out);
            id = QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts).value(0);
            return !id.isEmpty();
        },
        15000);
    return found ? id : QString();
}

// The application under test.
class Skyfold
{
public:
    Skyfold(FakeWeatherService &service, const QString &configDir, const QStringList &extra = {})
    {
        QStringList args { "--service-url", service.baseUrl().toString(), "--settings-url",
            service.settingsUrl().toString() };
        start(configDir, binaryDir + "/skyfold", extra.isEmpty() ? args : extra);
    }
    // Exactly these arguments, a runtime directory of its own, and no network
    // at all: without --service-url the application would reach for the real
    // weather service.
    Skyfold(const QString &configDir, const QString &runtimeDir, const QStringList &args)
    {
        start(
            configDir, "unshare", QStringList { "-n", binaryDir + "/skyfold" } + args, runtimeDir);
    }
    void start(const QString &configDir, const QString &program, const QStringList &args,
        const QString &runtimeDir = {})
    {
        QProcessEnvironment env = displayEnv();
        env.insert("XDG_CONFIG_HOME", configDir);
        // MET Norway's kept answers beside the preferences, never in the
        // user's own cache.
        env.insert("XDG_CACHE_HOME", configDir + "/cache");
        if (!runtimeDir.isEmpty())
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        process.setProcessEnvironment(env);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            buffer += process.readAllStandardOutput();
            qsizetype nl;
            while ((nl = buffer.indexOf('\n')) >= 0) {
                QString line = QString::fromUtf8(buffer.left(nl));
                buffer.remove(0, nl + 1);
                // Drop the time stamp of the application's own lines.
                static const QRegularExpression stamp(
                    R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}\] )");
                line.remove(stamp);
                lines << line;
            }
        });
        process.start(program, args);
    }
    ~Skyfold()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
        }
    }

    bool waitFor(const QString &prefix, int from = 0, int timeoutMs = 15000)
    {
        // Also done when the application has ended: no more lines will come.
        return QTest::qWaitFor(
                   [&] {
                       return indexOf(prefix, from) >= 0 || process.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && indexOf(prefix, from) >= 0;
    }
    int indexOf(const QString &prefix, int from = 0) const
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return i;
        return -1;
    }
    QStringList linesFrom(int from, const QString &prefix) const
    {
        QStringList out;
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                out << lines[i];
        return out;
    }
    bool alive() const { return process.state() == QProcess::Running; }

    // The window as it opened, neither moved nor resized.
    QString rawWindowId(const QString &title = QStringLiteral("Прогноз погоды"))
    {
        return findWindow({ "--pid", QString::number(process.processId()), "--name", title });
    }
    QRect geometry(const QString &id)
    {
        QByteArray out;
        run("xdotool", { "getwindowgeometry", id }, &out);
        static const QRegularExpression re(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(QString::fromLatin1(out));
        return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(),
                   m.captured(3).toInt(), m.captured(4).toInt())
                            : QRect();
    }

    QString windowId()
    {
        if (!window.isEmpty())
            return window;
        window = rawWindowId();
        run("xdotool", { "windowmove", "--sync", window, "0", "0" });
        run("xdotool",
            { "windowsize", "--sync", window, QString::number(size.width()),
                QString::number(size.height()) });
        run("xdotool", { "windowfocus", "--sync", window });
        return window;
    }
    void keys(const QStringList &sequence)
    {
        run("xdotool", QStringList { "key", "--window", windowId(), "--delay", "120" } + sequence);
    }
    void click(QPoint at)
    {
        run("xdotool",
            { "mousemove", "--window", windowId(), QString::number(at.x()), QString::number(at.y()),
                "click", "1" });
    }
    void resize(QSize s)
    {
        size = s;
        run("xdotool",
            { "windowsize", "--sync", windowId(), QString::number(s.width()),
                QString::number(s.height()) });
    }
    // The window's pixels as they are now.
    QImage grab()
    {
        windowId();
        const QString file = QDir(screensDir).filePath("last.png");
        run(binaryDir + "/skyfold-screenshot",
            { file, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) });
        return QImage(file);
    }

    // The first frame that shows what the predicate looks for; a null image
    // when none does within the time.
    QImage grabUntil(const std::function<bool(const QImage &)> &shows, int timeoutMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        do {
            QImage shot = grab();
            if (!shot.isNull() && shows(shot))
                return shot;
        } while (t.elapsed() < timeoutMs && alive());
        return {};
    }

    // The window once two frames in a row are alike (transitions over),
    // saved under the screens folder when named. A window that keeps moving
    // (the spinner) gives its last frame.
    QImage screenshot(const QString &name = {}, int timeoutMs = 5000)
    {
        QImage previous = grab();
        QImage shot = previous;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            shot = grab();
            if (shot == previous)
                break;
            previous = shot;
        }
        if (!name.isEmpty())
            shot.save(QDir(screensDir).filePath(name + ".png"));
        return shot;
    }

    QProcess process;
    QByteArray buffer;
    QStringList lines;
    QString window;
    QSize size { windowWidth, windowHeight };
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    FakeWeatherService service;
    XServer xvfb;

    static QPoint redButton()
    {
        return { windowWidth - 16 - 28, int(windowHeight / 18.0 + 20 + 28) };
    }
    static QPoint menuButton() { return { windowWidth - 20 - 28, windowHeight - 20 - 28 }; }

    // The point source, all on the fake service.
    QStringList pointArgs() const
    {
        const QString base = service.baseUrl().toString();
        return { "--service-url", base, "--settings-url", service.settingsUrl().toString(),
            "--source", "point", "--points-url", base };
    }

    // Kaliningrad's point answer drawn as the application draws it in the
    // default window: for the forecast area below the title line (whose
    // first row is at top), around the star (45 from the window's top) and
    // the menu button.
    static skyfold::meteogram::DrawnMeteogram drawnAsShown(
        const skyfold::hourly::Forecast &answer, int top)
    {
        return skyfold::meteogram::drawMeteogram(answer,
            { QStringLiteral("Калининград (РФ)"), { 339, 241 }, skyfold::centreOf({ 339, 241 }),
                {} },
            1.0,
            { QSize(windowWidth, windowHeight - top),
                { QRect(windowWidth - 16 - 41, 45 - top, 41, 41),
                    QRect(menuButton() - QPoint(28, 28 + top), QSize(56, 56)) } });
    }

    // The line comes as the picture is handed to the view, a frame or more
    // before the window shows it.
    void waitForPicture(Skyfold &app, int from = 0)
    {
        QVERIFY2(app.waitFor("-> Mask: ", from), qPrintable(app.lines.join('\n')));
        QVERIFY(!app.grabUntil(showsPicture).isNull());
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()
            || QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("Xvfb and xdotool are needed (scripts/install-deps.sh installs them)");
        QVERIFY(xvfb.start());
        display = &xvfb;
        QDir().mkpath(screensDir);
        QVERIFY(service.listen() != 0);
    }

    void init()
    {
        service.reset();
        // The application reads the real clock: the newest run is where the
        // real service's would be now, so that every drawn hour, warning and
        // summary is the same on any date.
        service.setModelRun(latestRun(QDateTime::currentDateTimeUtc()));
    }

    // --help, --version and a bad value need no display.
    void commandLineWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stdoutStart");
        QTest::addColumn<int>("stderrLines");
        QTest::newRow("version") << QStringList { "--version" } << 0 << "skyfold " << 0;
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Usage: skyfold [options]" << 0;
        QTest::newRow("bad service url")
            << QStringList { "--service-url", "file:///etc" } << 2 << "" << 2;
        QTest::newRow("unknown option") << QStringList { "--frobnicate" } << 2 << "" << 2;
        QTest::newRow("Qt's options beside ours")
            << QStringList { "-platform", "offscreen", "-reverse", "--version" } << 0 << "skyfold "
            << 0;
    }

    void commandLineWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, stdoutStart);
        QFETCH(int, stderrLines);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(binaryDir + "/skyfold", args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(
            stdoutStart.isEmpty() ? out.isEmpty() : out.startsWith(stdoutStart), qPrintable(out));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(err.count('\n'), stderrLines);
        // A bad command line says where to look.
        if (code == 2)
            QVERIFY2(err.endsWith("\nTry 'skyfold --help'.\n"), qPrintable(err));
    }

    // Qt's own options reach Qt: no display is needed with -platform, and
    // the window takes the size that -qwindowgeometry gives.
    void qtOptionsReachQt()
    {
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_CONFIG_HOME", config.path());
        p.setProcessEnvironment(env);
        p.start(binaryDir + "/skyfold",
            { "-platform", "offscreen", "-qwindowgeometry", "300x500+0+0", "--service-url",
                service.baseUrl().toString(), "--settings-url", service.settingsUrl().toString() });
        QByteArray out;
        const bool sized = QTest::qWaitFor(
            [&] {
                out += p.readAllStandardOutput();
                return out.contains("-> Screen size: Size(300.0, 500.0)")
                    || p.state() == QProcess::NotRunning;
            },
            30000);
        p.terminate();
        p.waitForFinished(5000);
        QVERIFY2(sized && out.contains("-> Screen size: Size(300.0, 500.0)"), out.constData());
    }

    void firstRun()
    {
        QTemporaryDir config;
        Skyfold app(service, config.path());
        waitForPicture(app);
        QVERIFY(app.indexOf("-> _loadPreferences(): null, null, null, null, null, []") >= 0);
        QVERIFY(app.indexOf("-> getPage(mainpage):  " + service.baseUrl().toString()
                    + "/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en")
            >= 0);
        QVERIFY(app.indexOf("-> Image size: 540x660") >= 0);
        QVERIFY(app.indexOf("-> Mask: assets/images/mgram_mask_540.png") >= 0);
        const QImage shot = app.screenshot("home-portrait");
        QVERIFY(near(shot.pixelColor(windowWidth / 2, 4), QColor("#FEF9EE"), 6)); // the title line
        QVERIFY(near(shot.pixelColor(redButton() + QPoint(0, -20)), QColor("#F44336"),
            40)); // the red button
        QVERIFY(near(shot.pixelColor(4, windowHeight - 4), QColor("#2196F3"), 10)); // the blue page
        // The icon, decoded beside the window, reaches it.
        QTRY_VERIFY([&] {
            QByteArray icon;
            run("xprop",
                { "-id", app.windowId(), "-f", "_NET_WM_ICON", "32c", " = $0, $1\n",
                    "_NET_WM_ICON" },
                &icon);
            return icon.trimmed().endsWith("= 256, 256");
        }());

        app.resize(QSize(900, 600));
        QVERIFY(app.waitFor("-> Screen size: Size(900.0, 600.0)"));
        app.screenshot("home-landscape");
    }

    void cropStoresAndRestarts()
    {
        QTemporaryDir config;
        {
            Skyfold app(service, config.path());
            waitForPicture(app);
            const int from = app.lines.size();
            app.click(redButton());
            QVERIFY(app.waitFor("_savePreferences(): Калининград (РФ), 339, 241, true, []", from));
            QVERIFY(app.waitFor("-> verticalAmendment = 0.0", from));
            const QImage shot = app.screenshot("home-cropped");
            QVERIFY(!near(shot.pixelColor(redButton() + QPoint(0, -20)), QColor("#F44336"), 40));
            QSettings stored(config.filePath("skyfold/skyfold.conf"), QSettings::IniFormat);
            QCOMPARE(stored.value("adv").toString(), QStringLiteral("true"));
        }
        Skyfold again(service, config.path());
        QVERIFY(again.waitFor("-> _loadPreferences(): "));
        QVERIFY(again.lines[again.indexOf("-> _loadPreferences(): ")].contains(", true, []"));
        QVERIFY(again.waitFor("-> verticalAmendment = 0.0"));
    }

    // A city from the chooser, two favourites walked both ways, and all of
    // it back after a restart.
    void chooserFavoritesRestart()
    {
        QTemporaryDir config;
        QString chosen;
        {
            Skyfold app(service, config.path());
            waitForPicture(app);
            app.keys({ "ctrl+d" }); // Калининград becomes a favourite
            QVERIFY(app.waitFor("_savePreferences(): Калининград (РФ), 339, 241, false, [1]"));
            app.keys({ "F10" });
            QVERIFY(!app.grabUntil(dimmed).isNull());
            app.screenshot("menu");
            int from = app.lines.size();
            app.keys({ "Down", "Return" });
            QVERIFY(app.waitFor(" Other List<dynamic> [...] = ", from));
            app.screenshot("chooser");
            // The first city of the other list, in name order.
            const QString entry = app.linesFrom(from, " Other List<dynamic> [...] = ").first();
            static const QRegularExpression fields(
                R"(\{id: (\d+), name: (.+), row: (\d+), col: (\d+)\})");
            const auto m = fields.match(entry);
            QVERIFY2(m.hasMatch(), qPrintable(entry));
            chosen = m.captured(2);
            from = app.lines.size();
            app.keys({ "Down", "Return" }); // from the one favourite to the first other city
            QVERIFY(app.waitFor(
                "_savePreferences(): " + chosen + ", " + m.captured(3) + ", " + m.captured(4),
                from));
            QVERIFY(app.waitFor("-> getPage(mainpage):  " + service.baseUrl().toString()
                    + "/um/php/meteorogram_map_um.php?ntype=0u&row=" + m.captured(3)
                    + "&col=" + m.captured(4) + "&lang=en",
                from));
            waitForPicture(app, from);
            from = app.lines.size();
            app.keys({ "ctrl+d" });
            QVERIFY(app.waitFor("_savePreferences(): " + chosen, from));
            from = app.lines.size();
            app.keys({ "Right" });
            QVERIFY(
                app.waitFor("-> Next favorite city: " + chosen + ", row: " + m.captured(3), from));
            QVERIFY(app.waitFor("_savePreferences(): Калининград (РФ), 339, 241", from));
            from = app.lines.size();
            app.keys({ "Left" });
            QVERIFY(app.waitFor(
                "-> Previous favorite city: Калининград (РФ), row: 339, col: 241", from));
            QVERIFY(app.waitFor("_savePreferences(): " + chosen, from));
            waitForPicture(app, from);
            app.screenshot("favourites");
        }
        Skyfold again(service, config.path());
        QVERIFY(again.waitFor("-> _loadPreferences(): "));
        const QString loaded = again.lines[again.indexOf("-> _loadPreferences(): ")];
        QVERIFY2(
            loaded.contains(chosen) && loaded.endsWith(", false, [1, " + loaded.section("[1, ", 1)),
            qPrintable(loaded));
        QVERIFY(again.waitFor("-> getPage(mainpage):  "));
    }

    // Each menu row opens its own dialog, and Escape closes it.
    void dialogs()
    {
        QTemporaryDir config;
        Skyfold app(service, config.path());
        waitForPicture(app);
        struct Case
        {
            int downs;
            const char *screen;
        };
        for (const Case c :
            { Case { 3, "legend" }, Case { 5, "gesture-help" }, Case { 9, "about" } }) {
            app.keys({ "F10" });
            QVERIFY(!app.grabUntil(dimmed).isNull());
            QStringList keys;
            for (int i = 0; i < c.downs; ++i)
                keys << "Down";
            app.keys(keys << "Return");
            const QImage shot
                = app.grabUntil([&](const QImage &s) { return dialogShown(s) == c.screen; });
            QVERIFY2(!shot.isNull(), c.screen);
            app.screenshot(c.screen);
            app.keys({ "Escape" });
            QVERIFY2(!app.grabUntil(undimmed).isNull(), c.screen);
        }
        QVERIFY(app.alive());
    }

    void waitingAndError()
    {
        QTemporaryDir config;
        service.setMode(Target::Picture, Mode::Hang);
        {
            Skyfold app(service, config.path());
            QVERIFY(app.waitFor("-> getImage(forecast):  "));
            QVERIFY(!app.grabUntil(showsWaitingLook).isNull());
            app.screenshot("waiting");
            QVERIFY(app.alive());
        }
        service.setMode(Target::Picture, Mode::Ok);
        Skyfold down(service, config.path(),
            { "--service-url", "http://127.0.0.1:1", "--settings-url",
                service.settingsUrl().toString() });
        QVERIFY(down.waitFor("<!> Error during HTTP request: "));
        QVERIFY(!down.grabUntil(showsErrorMark).isNull());
        down.screenshot("error");
        QVERIFY(down.alive());
    }

    void unavailableAfterSuccessKeepsThePicture()
    {
        QTemporaryDir config;
        Skyfold app(service, config.path());
        waitForPicture(app);
        const QImage before = app.screenshot();
        service.setMode(Target::Page, Mode::Unavailable);
        const int from = app.lines.size();
        app.keys({ "F5" });
        QVERIFY(app.waitFor("-> getPage(mainpage):  ", from));
        QTRY_VERIFY(!service.requests(Target::Page).isEmpty()
            && service.requests(Target::Page).last().mode == modeName(Mode::Unavailable));
        const QImage after = app.screenshot(); // settled: the 503 has been handled
        QCOMPARE(app.indexOf("-> getImage(forecast):  ", from), -1);
        QCOMPARE(after.pixelColor(200, 400), before.pixelColor(200, 400));
        QCOMPARE(after.pixelColor(300, 600), before.pixelColor(300, 600));
    }

    // The point source: our own meteogram for Kaliningrad's cell, drawn from
    // the fake's point API, on screen where the picture goes, with the
    // transparent mask; a failure afterwards keeps it.
    void pointSource()
    {
        QTemporaryDir config;
        const QString base = service.baseUrl().toString();
        Skyfold app(service, config.path(), pointArgs());
        waitForPicture(app);
        const skyfold::GeoPoint centre = skyfold::centreOf({ 339, 241 });
        const QString lat = skyfold::coordinateText(centre.lat);
        const QString lon = skyfold::coordinateText(centre.lon);
        const qint64 run = service.modelRun().toSecsSinceEpoch();
        const int runs = app.indexOf("-> getRuns(points):  " + base + "/meteorograms/available");
        QVERIFY2(runs >= 0, qPrintable(app.lines.join('\n')));
        QCOMPARE(app.lines.value(runs + 1),
            QStringLiteral("-> getPoint(um4_60):  %1/meteorograms/um4_60, %2, %3, %4")
                .arg(base, lat, lon)
                .arg(run));
        QVERIFY(app.indexOf("-> verticalAmendment = 0.0", runs) >= 0);
        QVERIFY(app.indexOf("-> Mask: assets/images/transp_mask.png", runs) >= 0);
        QCOMPARE(app.indexOf("-> getPage(mainpage):  "), -1);
        QVERIFY(service.requests(Target::Page).isEmpty());
        const QList<RequestRecord> posts = service.requests(Target::Points);
        QVERIFY(std::any_of(posts.begin(), posts.end(), [&](const RequestRecord &r) {
            return r.method == "POST"
                && r.body
                == QStringLiteral(R"({"point":{"lat":"%1","lon":"%2"},"date":%3})")
                       .arg(lat, lon)
                       .arg(run)
                       .toUtf8();
        }));

        // The picture fills the forecast area: from the first white row
        // below the cream title line to the window's bottom, edge to edge.
        const QImage shot = app.screenshot("point-portrait");
        int top = 0;
        while (top < shot.height() / 2
            && !near(shot.pixelColor(windowWidth / 2, top), QColor("#FFFFFF"), 4))
            ++top;
        QVERIFY2(top < shot.height() / 2, "no white header band below the title line");
        const QSize area(windowWidth, windowHeight - top);
        QCOMPARE(app.lines.value(runs + 2),
            QStringLiteral("-> Image size: %1x%2").arg(area.width()).arg(area.height()));
        // Where the drawing puts its header and panel frames, from the same
        // answer drawn here for that area, around the star (45 from the
        // window's top) and the menu button.
        const auto answer
            = skyfold::point::parsePointForecast(service.pointBody(centre.lat, centre.lon, run));
        QVERIFY(answer.has_value());
        const auto drawn = drawnAsShown(*answer, top);
        const auto at = [&](QPointF p) { return QPoint(qRound(p.x()), top + qRound(p.y())); };
        // The header's white background beside its text, and the frame of
        // every panel at the middle of its left edge.
        QVERIFY(near(shot.pixelColor(
                         at(QPointF(drawn.headerRect.right() - 4, drawn.headerRect.bottom() - 3))),
            QColor("#FFFFFF"), 4));
        for (const auto &panel : drawn.panels) {
            const QPoint edge
                = at(QPointF(panel.plotRect.left() + 0.5, panel.plotRect.center().y()));
            bool framed = false;
            for (int dx = -1; dx <= 1; ++dx)
                framed = framed
                    || near(shot.pixelColor(edge + QPoint(dx, 0)), QColor(0x90, 0xA4, 0xAE), 20);
            QVERIFY2(framed, qPrintable(panel.caption));
        }

        // Drawn again for the landscape area, and for the portrait one again,
        // without asking the service.
        const qsizetype asked = service.requests(Target::Points).size();
        int from = app.lines.size();
        app.resize(QSize(900, 600));
        QVERIFY(app.waitFor("-> Screen size: Size(900.0, 600.0)", from));
        QVERIFY(app.waitFor("-> Image size: 675x", from));
        app.screenshot("point-landscape");
        from = app.lines.size();
        app.resize(QSize(windowWidth, windowHeight));
        QVERIFY(app.waitFor("-> Screen size: Size(560.0, 860.0)", from));
        QVERIFY(app.waitFor(
            QStringLiteral("-> Image size: %1x%2").arg(area.width()).arg(area.height()), from));
        QCOMPARE(service.requests(Target::Points).size(), asked);

        // As abroad: the error is logged and the drawing stays.
        const QImage before = app.screenshot();
        service.setMode(Target::Points, Mode::Abroad);
        from = app.lines.size();
        app.keys({ "F5" });
        QVERIFY(app.waitFor(
            "<!> Error during HTTP request: " + base + "/meteorograms/available answered HTTP 502",
            from));
        const QImage after = app.screenshot();
        QCOMPARE(app.indexOf("-> Image size: ", from), -1);
        QCOMPARE(after.pixelColor(at(QPointF(drawn.panels[0].plotRect.left() + 0.5,
                     drawn.panels[0].plotRect.center().y()))),
            before.pixelColor(at(QPointF(
                drawn.panels[0].plotRect.left() + 0.5, drawn.panels[0].plotRect.center().y()))));
        QVERIFY(!showsErrorMark(after));
    }

    // The hour card of the drawn meteogram, with the pointer and the keys
    // through the X server: a line down the plots at the hour, a dark card
    // beside it that leaves the line in sight, gone with Escape.
    void hourCard()
    {
        QTemporaryDir config;
        Skyfold app(service, config.path(), pointArgs());
        waitForPicture(app);
        QVERIFY(app.waitFor("-> Screen size: Size(560.0, 860.0)"));
        const skyfold::GeoPoint centre = skyfold::centreOf({ 339, 241 });
        const auto answer = skyfold::point::parsePointForecast(
            service.pointBody(centre.lat, centre.lon, service.modelRun().toSecsSinceEpoch()));
        QVERIFY(answer.has_value());

        // The drawing fills the area right under the title line (the
        // waiting look's white name is in the middle).
        int top = 0;
        QImage shot = app.grabUntil([&top](const QImage &image) {
            for (top = 0; top < 100; ++top)
                if (near(image.pixelColor(windowWidth / 2, top), QColor("#FFFFFF"), 4))
                    return true;
            return false;
        });
        QVERIFY2(!shot.isNull(), "no white header band below the title line");
        const auto drawn = drawnAsShown(*answer, top);
        const skyfold::hours::HourTable table = skyfold::hours::hourTable(*answer, drawn, {}, 0);
        QVERIFY(table.hours.size() > 20);
        const int left = 0;
        const QRectF plots = table.plotArea.translated(left, top);
        const auto xOf = [&](int hour) { return left + table.hours[hour].x; };
        // The rows of the plots in which a column holds the line's colour.
        const auto lineRows = [&](const QImage &image, qreal x) {
            int rows = 0;
            for (int y = int(plots.top()) + 2; y < int(plots.bottom()) - 2; ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    if (near(image.pixelColor(qRound(x - 0.5) + dx, y), QColor("#116682"), 30)) {
                        ++rows;
                        break;
                    }
            return rows;
        };
        const int tall = int(plots.height()) - 4;
        const auto showsLineAt = [&](qreal x) {
            return [&, x](const QImage &image) { return lineRows(image, x) > tall * 3 / 4; };
        };
        // The card: dark, beside the line (8 px away) near the pointer.
        const auto darkIn = [](const QImage &image, QRect r) {
            int dark = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    dark += image.pixelColor(x, y).lightness() < 90 ? 1 : 0;
            return dark * 2 > r.width() * r.height();
        };
        QVERIFY(lineRows(shot, xOf(10)) < tall / 4);

        // A person's sweep from the left edge across the first hours.
        const int y = int(plots.top() + plots.height() * 0.3);
        for (int hour = 0; hour <= 10; hour += 2)
            run("xdotool",
                { "mousemove", "--window", app.windowId(), QString::number(qRound(xOf(hour))),
                    QString::number(y) });
        shot = app.grabUntil(showsLineAt(xOf(10)));
        QVERIFY2(!shot.isNull(), "no line at the hovered hour");
        QVERIFY(darkIn(shot, QRect(qRound(xOf(10)) + 12, y + 20, 40, 20)));
        shot.save(QDir(screensDir).filePath("hour-card.png"));

        // The keys take it on from there, a step at a time.
        app.keys({ "shift+Right", "shift+Right" });
        QVERIFY(!app.grabUntil(showsLineAt(xOf(12))).isNull());
        app.keys({ "End" });
        shot = app.grabUntil(showsLineAt(xOf(int(table.hours.size()) - 1)));
        QVERIFY(!shot.isNull());
        // At the right edge the card goes to the left of the line.
        QVERIFY(darkIn(shot,
            QRect(qRound(xOf(int(table.hours.size()) - 1)) - 40, int(plots.top()) + 12, 30, 20)));
        app.keys({ "Escape" });
        QVERIFY(!app.grabUntil([&](const QImage &image) {
                        return lineRows(image, xOf(int(table.hours.size()) - 1)) < tall / 4;
                    })
                     .isNull());

        // Off the drawing the card goes.
        run("xdotool",
            { "mousemove", "--window", app.windowId(), QString::number(qRound(xOf(20))),
                QString::number(y) });
        QVERIFY(!app.grabUntil(showsLineAt(xOf(20))).isNull());
        run("xdotool", { "mousemove", "--window", app.windowId(), "700", "300" });
        QVERIFY(
            !app.grabUntil([&](const QImage &image) { return lineRows(image, xOf(20)) < tall / 4; })
                 .isNull());
    }

    // Stepping through the favourites and back asks each place's meteogram
    // once and the run list once: a run's answer never changes.
    void returnsAskNothingAgain()
    {
        QTemporaryDir config;
        QDir(config.path()).mkpath("skyfold");
        {
            QFile prefs(config.filePath("skyfold/skyfold.conf"));
            QVERIFY(prefs.open(QIODevice::WriteOnly));
            prefs.write("[General]\nid=48\ncity=Гданьск (Польша)\nrow=346\ncol=210\nadv=false\n"
                        "favorites=\"[48,47]\"\n");
        }
        const QString base = service.baseUrl().toString();
        Skyfold app(service, config.path(),
            { "--service-url", base, "--settings-url", service.settingsUrl().toString(), "--source",
                "point", "--points-url", base });
        QVERIFY2(app.waitFor("-> Image size: 560x"), qPrintable(app.lines.join('\n')));
        for (int round = 0; round < 3; ++round) {
            for (const char *place : { "Краков (Польша)", "Гданьск (Польша)" }) {
                const int from = app.lines.size();
                app.keys({ "Right" });
                QVERIFY(app.waitFor(
                    QStringLiteral("_savePreferences(): ") + QString::fromUtf8(place), from));
                QVERIFY2(app.waitFor("-> Image size: 560x", from),
                    qPrintable(app.lines.mid(from).join('\n')));
            }
        }
        int runLists = 0;
        QHash<QByteArray, int> meteograms;
        for (const RequestRecord &r : service.requests(Target::Points)) {
            if (r.method == "GET")
                ++runLists;
            else
                ++meteograms[r.body];
        }
        QCOMPARE(runLists, 1);
        QCOMPARE(meteograms.size(), 2);
        for (const int asked : std::as_const(meteograms))
            QCOMPARE(asked, 1);
        QCOMPARE(app.linesFrom(0, "-> Point forecast kept: um4_60").size(), 5);
    }

    // The first retrieval fails as abroad: the error mark.
    void pointSourceAbroad()
    {
        QTemporaryDir config;
        const QString base = service.baseUrl().toString();
        service.setMode(Target::Points, Mode::Abroad);
        Skyfold app(service, config.path(),
            { "--service-url", base, "--settings-url", service.settingsUrl().toString(), "--source",
                "point", "--points-url", base });
        QVERIFY(app.waitFor("<!> Error during HTTP request: " + base
            + "/meteorograms/available answered HTTP 502"));
        QVERIFY(!app.grabUntil(showsErrorMark).isNull());
    }

    // auto while the point API answers as abroad: MET Norway's forecast,
    // drawn as our meteogram, asked with our User-Agent and a 4-decimal
    // point; the switch logged once. A second start within Expires draws
    // the kept answer without asking MET Norway again.
    void autoFallsBackToMetno()
    {
        QTemporaryDir config;
        const QString base = service.baseUrl().toString();
        service.setMode(Target::Points, Mode::Abroad);
        const QStringList args { "--service-url", base, "--settings-url",
            service.settingsUrl().toString(), "--source", "auto", "--points-url", base,
            "--metno-url", service.metnoBase() };
        const QString address = service.metnoBase() + "/complete?lat=54.6227&lon=20.5742";
        for (int start = 0; start < 2; ++start) {
            Skyfold app(service, config.path(), args);
            waitForPicture(app);
            const int refused = app.indexOf("<!> Error during HTTP request: " + base
                + "/meteorograms/available answered HTTP 502");
            QVERIFY2(refused >= 0, qPrintable(app.lines.join('\n')));
            QCOMPARE(app.lines.value(refused + 1), QStringLiteral("-> New source: metno"));
            QCOMPARE(app.linesFrom(0, "-> New source: ").size(), 1);
            const QString asked = app.lines.value(refused + 2);
            if (start == 0)
                QCOMPARE(asked, "-> getForecast(metno):  " + address);
            else
                QVERIFY2(asked.startsWith("-> getForecast(metno): kept answer, fresh until ")
                        && asked.endsWith(address),
                    qPrintable(asked));
            QVERIFY2(app.lines.value(refused + 3).startsWith("-> Image size: 560x"),
                qPrintable(app.lines.value(refused + 3)));
            const QList<RequestRecord> metno = service.requests(Target::Metno);
            QCOMPARE(metno.size(), 1);
            QCOMPARE(metno[0].query, QStringLiteral("lat=54.6227&lon=20.5742"));
            QVERIFY2(metno[0].userAgent.startsWith("skyfold/"), metno[0].userAgent.constData());
            const QImage shot = app.screenshot(start == 0 ? "metno-portrait" : QString());
            QVERIFY(!showsErrorMark(shot));
            if (start == 1)
                break;
            // A rebuild asks neither source again: the kept answer is fresh.
            const int from = app.lines.size();
            const qsizetype pointAsked = service.requests(Target::Points).size();
            app.keys({ "F5" });
            QVERIFY(app.waitFor("-> getForecast(metno): kept answer", from));
            QVERIFY(app.waitFor("-> Image size: 560x", from));
            QCOMPARE(service.requests(Target::Points).size(), pointAsked);
        }
    }

    // The settings document's "source": it switches the running application
    // to our own meteogram, unless the command line names a source.
    void sourceFromTheSettingsDocument_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("switches");
        QTest::newRow("document decides") << QStringList {} << true;
        QTest::newRow("command line stronger") << QStringList { "--source", "picture" } << false;
    }

    void sourceFromTheSettingsDocument()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, switches);
        QTemporaryDir config;
        const QString base = service.baseUrl().toString();
        service.setSource("point");
        Skyfold app(service, config.path(),
            QStringList { "--service-url", base, "--settings-url", service.settingsUrl().toString(),
                "--points-url", base }
                + extra);
        QVERIFY2(app.waitFor(switches ? "-> Mask: assets/images/transp_mask.png"
                                      : "-> Mask: assets/images/mgram_mask_540.png"),
            qPrintable(app.lines.join('\n')));
        QCOMPARE(app.indexOf("-> New source: point") >= 0, switches);
        QCOMPARE(app.indexOf("-> getRuns(points):  ") >= 0, switches);
        if (switches) {
            // The rebuild after the change: the picture on screen is ours.
            QVERIFY(app.indexOf("-> getRuns(points):  ") > app.indexOf("-> New source: point"));
            // The service's picture may be shown until the document comes,
            // never after it.
            QCOMPARE(app.indexOf("-> Mask: assets/images/mgram_mask_540.png",
                         app.indexOf("-> New source: point")),
                -1);
        }

        // An unknown value is refused with one warning.
        service.setSource("grid");
        Skyfold other(service, config.path(),
            { "--service-url", base, "--settings-url", service.settingsUrl().toString() });
        waitForPicture(other);
        QCOMPARE(other.linesFrom(0, "-> WARNING: Ignoring an unknown forecast source: "),
            QStringList { "-> WARNING: Ignoring an unknown forecast source: \"grid\"" });
        QCOMPARE(other.indexOf("-> getRuns(points):  "), -1);
    }

    void newerBuildShowsTheNotice()
    {
        QTemporaryDir config;
        service.setBuild("9999");
        Skyfold app(service, config.path());
        waitForPicture(app);
        // The dark snack bar near the bottom of the page.
        const auto showsNotice = [](const QImage &shot) {
            for (int y = windowHeight - 120; y < windowHeight - 16; y += 4)
                if (shot.pixelColor(windowWidth / 3, y).lightness() < 90)
                    return true;
            return false;
        };
        QVERIFY(!app.grabUntil(showsNotice).isNull());
        app.screenshot("update-notice");
        QCOMPARE(app.indexOf("-> WARNING: Information about updates"), -1);
    }

    void settingsReplaceTheTemplate()
    {
        QTemporaryDir config;
        const QString replaced = service.baseUrl().toString()
            + "/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%&col=%col%"
              "&lang=%lang%&dummy=%dummy%&via=settings";
        service.setUpdateUrl("true");
        service.setTemplateUrl(replaced);
        Skyfold app(service, config.path());
        QVERIFY(app.waitFor("-> New URL: " + replaced));
        const int from = app.lines.size();
        app.keys({ "F5" });
        QVERIFY(app.waitFor("-> getImage(forecast):  ", from));
        QVERIFY(app.lines[app.indexOf("-> getImage(forecast):  ", from)].contains("&via=settings"));
    }

    // Hostile answers: no crash, no hang, and the outcome each deserves:
    // the forecast ("-> Mask: "), the error mark, or the waiting look.
    void robustness_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("look");
        QTest::newRow("20000x20000 PNG")
            << int(Target::Picture) << int(Mode::Huge) << "-> Image size: 0x0"
            << "error";
        QTest::newRow("truncated PNG")
            << int(Target::Picture) << int(Mode::Truncated) << "-> getImage(forecast):  "
            << "error";
        QTest::newRow("zero-byte picture")
            << int(Target::Picture) << int(Mode::Empty) << "-> Image size: 0x0"
            << "error";
        QTest::newRow("10 MB service page")
            << int(Target::Page) << int(Mode::Big)
            << "<!> Error during HTTP request: Response body exceeds the size limit of 4 MiB"
            << "error";
        QTest::newRow("gzip bomb page")
            << int(Target::Page) << int(Mode::GzipBomb) << "<!> Error during HTTP request: "
            << "error";
        QTest::newRow("page under an unknown charset")
            << int(Target::Page) << int(Mode::UnknownCharset) << "-> Mask: "
            << "";
        QTest::newRow("gzip bomb settings")
            << int(Target::Settings) << int(Mode::GzipBomb) << "-> Mask: "
            << "";
        QTest::newRow("page in windows-1251")
            << int(Target::Page) << int(Mode::Charset) << "-> Mask: "
            << "";
        QTest::newRow("10 MB settings") << int(Target::Settings) << int(Mode::Big) << "-> Mask: "
                                        << "";
        QTest::newRow("redirect loop")
            << int(Target::Picture) << int(Mode::RedirectLoop) << "-> getImage(forecast):  "
            << "error";
        QTest::newRow("one byte per second")
            << int(Target::Picture) << int(Mode::Slow) << "-> getImage(forecast):  "
            << "waiting";
    }

    void robustness()
    {
        QFETCH(int, target);
        QFETCH(int, mode);
        QFETCH(QString, line);
        QFETCH(QString, look);
        QVERIFY(service.setMode(Target(target), Mode(mode)));
        QTemporaryDir config;
        Skyfold app(service, config.path());
        QVERIFY2(app.waitFor(line, 0, 30000), qPrintable(app.lines.join('\n')));
        if (look == "error")
            QVERIFY(!app.grabUntil(showsErrorMark).isNull());
        else if (look == "waiting")
            QVERIFY(!app.grabUntil(showsWaitingLook).isNull());
        // The window still answers: the menu opens and closes.
        app.keys({ "F10" });
        QVERIFY(!app.grabUntil(dimmed).isNull());
        app.keys({ "Escape" });
        QVERIFY(!app.grabUntil(undimmed).isNull());
        QVERIFY(app.alive());
    }

    // The floating buttons' circles where their insets put them, the two
    // standard ones 56 across (measured on a real frame, 720 high).
    void floatingButtonEdges()
    {
        QTemporaryDir config;
        Skyfold app(service, config.path());
        waitForPicture(app);
        const int from = app.lines.size();
        app.resize(QSize(windowWidth, 720));
        QVERIFY(app.waitFor("-> Screen size: Size(560.0, 720.0)", from));
        const QImage shot = app.screenshot("buttons-720");
        const QColor red("#F44336"), menu("#116682"), star(144, 202, 249);
        const auto firstDown = [&](int x, int y0, int y1, QColor c) {
            for (int y = y0; y < y1; ++y)
                if (near(shot.pixelColor(x, y), c, 30))
                    return y;
            return -1;
        };
        // Left, top, right and bottom of the pixels of a colour in a region.
        const auto extent = [&](QRect region, QColor c) {
            QRect found;
            for (int y = region.top(); y <= region.bottom(); ++y)
                for (int x = region.left(); x <= region.right(); ++x)
                    if (near(shot.pixelColor(x, y), c, 30))
                        found |= QRect(x, y, 1, 1);
            return found;
        };
        const int w = windowWidth, h = 720;
        // The red button: top 720 / 18 + 20 = 60, right edge 16 in, 56 across.
        QVERIFY2(qAbs(firstDown(w - 16 - 28, 30, 120, red) - 60) <= 1,
            qPrintable(QString::number(firstDown(w - 16 - 28, 30, 120, red))));
        const QRect redCircle = extent(QRect(w - 110, 40, 110, 100), red);
        QVERIFY2(qAbs(redCircle.right() - (w - 16 - 1)) <= 1,
            qPrintable(QString::number(redCircle.right())));
        QVERIFY2(qAbs(redCircle.width() - 56) <= 2 && qAbs(redCircle.height() - 56) <= 2,
            qPrintable(QStringLiteral("%1x%2").arg(redCircle.width()).arg(redCircle.height())));
        // The star: top 720 / 6 + 40 = 160, 16 in from the right.
        QVERIFY2(qAbs(firstDown(w - 16 - 20, 130, 220, star) - 160) <= 1,
            qPrintable(QString::number(firstDown(w - 16 - 20, 130, 220, star))));
        // The menu button: 20 from the right and bottom edges, 56 across.
        const QRect menuCircle = extent(QRect(w - 110, h - 110, 110, 110), menu);
        QVERIFY2(qAbs(menuCircle.right() - (w - 20 - 1)) <= 1
                && qAbs(menuCircle.bottom() - (h - 20 - 1)) <= 1,
            qPrintable(QStringLiteral("%1,%2").arg(menuCircle.right()).arg(menuCircle.bottom())));
        QVERIFY2(qAbs(menuCircle.width() - 56) <= 2 && qAbs(menuCircle.height() - 56) <= 2,
            qPrintable(QStringLiteral("%1x%2").arg(menuCircle.width()).arg(menuCircle.height())));
    }

    void damagedPreferences_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readOnly");
        QByteArray noise(4096, 0);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 256);
        QTest::newRow("random bytes") << noise << false;
        QTest::newRow("unwritable location") << QByteArray() << true;
    }

    void damagedPreferences()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readOnly);
        QTemporaryDir config;
        if (readOnly) {
            // File modes do not bind root (CI runs as root): a file where the
            // settings folder belongs makes every save fail for anyone.
            QFile blocker(config.filePath("skyfold"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QDir(config.path()).mkpath("skyfold");
            QFile f(config.filePath("skyfold/skyfold.conf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Skyfold app(service, config.path());
        QVERIFY(app.waitFor("-> _loadPreferences(): "));
        waitForPicture(app);
        const int from = app.lines.size();
        app.keys({ "ctrl+d" });
        QVERIFY(app.waitFor("_savePreferences(): ", from));
        if (readOnly)
            QVERIFY2(app.waitFor("-> WARNING: ", from), qPrintable(app.lines.join('\n')));
        else
            QVERIFY(app.indexOf("-> WARNING: ") >= 0); // the damage was reported at the load
        app.keys({ "F10" });
        QVERIFY(!app.grabUntil(dimmed).isNull());
        QVERIFY(app.alive());
    }

    // Killed right after a command: the file holds the old or the new values.
    void killedDuringSave()
    {
        QTemporaryDir config;
        for (int round = 0; round < 5; ++round) {
            Skyfold app(service, config.path());
            waitForPicture(app);
            app.keys({ "ctrl+d" });
            QVERIFY(app.waitFor("_savePreferences(): "));
            ::kill(pid_t(app.process.processId()), SIGKILL);
            app.process.waitForFinished(3000);
            QSettings stored(config.filePath("skyfold/skyfold.conf"), QSettings::IniFormat);
            QCOMPARE(stored.status(), QSettings::NoError);
            const QString favorites = stored.value("favorites", "[]").toString();
            QVERIFY2(favorites == "[]" || favorites == "[1]", qPrintable(favorites));
        }
    }

    // A plain start while one runs brings that window forward and ends; an
    // option that changes the run starts a window of its own. The launcher's
    // startup id of the later start reaches the window manager as the running
    // window's (client leader's) _NET_STARTUP_ID; one with a blank does not.
    void oneWindowPerUser()
    {
        if (run("unshare", { "-n", "true" }) != 0)
            QSKIP("needs unshare -n (root) to keep the plain starts off the network");
        if (QStandardPaths::findExecutable("xprop").isEmpty())
            QSKIP("xprop is needed (scripts/install-deps.sh installs it)");
        QTemporaryDir config, runtime;
        Skyfold first(config.path(), runtime.path(), {});
        QVERIFY2(first.waitFor("-> _loadPreferences(): "), qPrintable(first.lines.join('\n')));
        const QString window = first.rawWindowId();
        QVERIFY(!window.isEmpty());
        const auto startupId = [&window] {
            QByteArray out;
            run("xprop", { "-id", window, "WM_CLIENT_LEADER" }, &out);
            const QString leader = QString::fromLatin1(out).trimmed().section(' ', -1);
            run("xprop", { "-id", leader, "_NET_STARTUP_ID" }, &out);
            return QString::fromLatin1(out).trimmed();
        };
        QCOMPARE(startupId(), QStringLiteral("_NET_STARTUP_ID:  not found."));

        const QString launched = QStringLiteral("_NET_STARTUP_ID(UTF8_STRING) = \"%1\"");
        const QStringList ids { "e2e-launcher-17_TIME1001", "e2e launcher_TIME1002" };
        for (int round = 1; round <= 2; ++round) {
            const int from = first.lines.size();
            QProcess second;
            QProcessEnvironment env = displayEnv();
            env.insert("XDG_CONFIG_HOME", config.path());
            env.insert("XDG_RUNTIME_DIR", runtime.path());
            env.insert("DESKTOP_STARTUP_ID", ids[round - 1]);
            second.setProcessEnvironment(env);
            second.start("unshare", { "-n", binaryDir + "/skyfold" });
            QVERIFY(second.waitForFinished(15000));
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()),
                QStringLiteral("skyfold: already running; its window comes to the front\n"));
            QVERIFY(first.waitFor(
                "-> Another start of the application: this window comes to the front", from));
            QTRY_COMPARE(startupId(), launched.arg(ids[0]));
        }

        const int from = first.lines.size();
        Skyfold separate(service, config.path());
        // Its own window under the first one, which has been brought forward.
        QVERIFY(separate.waitFor("-> Mask: "));
        QVERIFY(!separate.rawWindowId().isEmpty());
        QVERIFY(separate.alive());
        QVERIFY(first.alive());
        QCOMPARE(first.indexOf("-> Another start of the application", from), -1);
    }

    // Moved and resized, it opens there again; from a damaged store, at the
    // default size in the middle of the screen.
    void windowRemembered()
    {
        QTemporaryDir config;
        const QRect placed(123, 77, 500, 700);
        {
            Skyfold app(service, config.path());
            QVERIFY(app.waitFor("-> Mask: ")); // a grab would move the window
            const QString id = app.rawWindowId();
            QCOMPARE(app.geometry(id),
                QRect(360, 82, windowWidth, windowHeight)); // centred on 1280x1024
            run("xdotool", { "windowmove", "--sync", id, "123", "77" });
            run("xdotool", { "windowsize", "--sync", id, "500", "700" });
            QTRY_COMPARE_WITH_TIMEOUT(
                QSettings(config.filePath("skyfold/window.conf"), QSettings::IniFormat)
                    .value("width")
                    .toInt(),
                500, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(
                QSettings(config.filePath("skyfold/window.conf"), QSettings::IniFormat)
                    .value("x")
                    .toInt(),
                123, 10000);
        }
        {
            Skyfold again(service, config.path());
            QVERIFY(again.waitFor("-> Mask: "));
            QCOMPARE(again.geometry(again.rawWindowId()), placed);
            // The six preference keys stay in their own file.
            QVERIFY(!QSettings(config.filePath("skyfold/skyfold.conf"), QSettings::IniFormat)
                         .contains("width"));
        }
        QFile damaged(config.filePath("skyfold/window.conf"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("[General]\nx=12a\ny=\xff\nwidth=-3\n");
        damaged.close();
        Skyfold afterDamage(service, config.path());
        QVERIFY(afterDamage.waitFor("-> Mask: "));
        QCOMPARE(afterDamage.geometry(afterDamage.rawWindowId()),
            QRect(360, 82, windowWidth, windowHeight));
    }

    // Named pipes where the application keeps its files (the preferences, a
    // link to one as the window's place, MET Norway's kept answer): the start
    // reads none of them and draws the forecast, with one warning each, and
    // every save puts a file in their place without writing into a pipe.
    // (A link to a device would do, but a fault there would replace the
    // machine's device: the pipes are the test's own.)
    void pipesInPlaceOfFiles()
    {
        QTemporaryDir config;
        QVERIFY(
            QDir(config.path()).mkpath("skyfold") && QDir(config.path()).mkpath("cache/skyfold"));
        const QString prefs = config.filePath("skyfold/skyfold.conf");
        const QString window = config.filePath("skyfold/window.conf");
        const QString kept = config.filePath("cache/skyfold/metno-54.6227_20.5742");
        const QString pipe = config.filePath("pipe");
        for (const QString &path : { prefs, kept, pipe })
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, window));
        Skyfold app(service, config.path(),
            { "--service-url", service.baseUrl().toString(), "--settings-url",
                service.settingsUrl().toString(), "--source", "metno", "--metno-url",
                service.metnoBase() });
        waitForPicture(app);
        const QStringList warnings = app.linesFrom(0, "-> WARNING: ");
        for (const QString &path : { prefs, window, kept })
            QVERIFY2(warnings.filter(path).size() == 1, qPrintable(warnings.join('\n')));
        QCOMPARE(service.requests(Target::Metno).size(), 1);
        QTRY_VERIFY(QFileInfo(kept).isFile());

        const int from = app.lines.size();
        app.keys({ "ctrl+d" });
        QVERIFY(app.waitFor("_savePreferences(): ", from));
        QTRY_VERIFY(QFileInfo(prefs).isFile());
        run("xdotool", { "windowmove", "--sync", app.rawWindowId(), "123", "77" });
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(window).isFile() && !QFileInfo(window).isSymLink(), 10000);
        QVERIFY(!QFileInfo(pipe).isFile()); // still the pipe
        QVERIFY(app.alive());
    }

    // The demonstration needs no service from outside and says what it shows.
    void demo()
    {
        if (!SKYFOLD_DEMO)
            QSKIP("built without the demonstration (SKYFOLD_DEMO=OFF)");
        QTemporaryDir config;
        Skyfold app(service, config.path(), { "--demo" });
        waitForPicture(app);
        QVERIFY(app.indexOf("-> getPage(mainpage):  http://127.0.0.1:") >= 0);
        QVERIFY(
            app.linesFrom(0, "-> getPage(mainpage):  " + service.baseUrl().toString()).isEmpty());
        const QString id = app.rawWindowId("Прогноз погоды — тестовые данные (демонстрация)");
        QVERIFY(!id.isEmpty());
        QByteArray title;
        run("xdotool", { "getwindowname", id }, &title);
        QCOMPARE(QString::fromUtf8(title).trimmed(),
            QStringLiteral("Прогноз погоды — тестовые данные (демонстрация)"));
        // The stamp over the panels: translucent red where the fake draws
        // none.
        const QImage shot = app.screenshot("demo");
        int reddish = 0;
        for (int y = 300; y < 700; y += 2)
            for (int x = 100; x < 460; x += 2) {
                const QColor c = shot.pixelColor(x, y);
                reddish += c.red() > 200 && c.green() < 190 && c.blue() < 190
                    && c.red() - c.green() > 50;
            }
        QVERIFY2(reddish > 500, qPrintable(QString::number(reddish)));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
