// Markup text on the user-interface thread.
//  1. Parsing a 100 KB markup text (and turning it into the rich text that
//     QuickText shows). Target: median < 20 ms.
//  2. Building the about dialog until its first frame is on screen.
//     Target: median < 50 ms.
// Also reported, without a target: a megabyte of random markup characters.

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/linklauncher.h"
#include "bench/benchstats.h"
#include "home/links.h"
#include "markup/paragraph.h"
#include "markup/parser.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Links in the statically built QML modules, so the window's Skyfold and Skyfold.Core imports
// resolve.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using bench::median;

namespace {

// Compared with the median of the timed runs.
constexpr double parseTargetMs = 20.0;
constexpr double dialogTargetMs = 50.0;

// Warm-up calls are untimed; each timed call is measured in nanoseconds and stored in
// milliseconds.
std::vector<double> timeRuns(int warmUp, int runs, const std::function<void()> &work)
{
    for (int i = 0; i < warmUp; ++i)
        work();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// Texts as the dialogs write them, and the rest of the language, repeated
// to the wanted length.
QString markupText(qsizetype length)
{
    // Covers each markup form the dialogs use, plus stray markers that must stay as text.
    const QStringList lines {
        QStringLiteral("**Прогноз погоды на Северо-Западе РФ, республике Беларусь и республике "
                       "Польша по данным сайта meteo.pl**"),
        QString(),
        QStringLiteral("Версия 1.0.0"),
        QStringLiteral("**Двойной тап по прогнозу** - убрать/показать легенду"),
        QStringLiteral("**Свайп вниз двумя пальцами** - обновить прогноз погоды"),
        QStringLiteral("[Внимание](red): _штормовое_ ~предупреждение~ *отменено*, см. "
                       "[сайт](https://meteo.example/um/)"),
        QStringLiteral(
            "[**Осадки**](#2196F3) и [ветер](#80F44336) — **[подробнее](mailto:info@x.example)**"),
        QStringLiteral("Температура *от -5 до +3*, ветер _северо-западный_ 5-7 м/с, "
                       "[давление](darkGreenAccent) растёт."),
        QStringLiteral("Одиночные * и _ и ~ и [ остаются как есть; a_b_c и ***x***."),
    };
    QString text;
    text.reserve(length + 200);
    // Appends whole lines until the length is reached, then cuts, so the last line may end
    // mid-markup. The reserve of length plus 200 covers the overshoot, since every line is shorter
    // than 200 characters.
    for (int i = 0; text.size() < length; ++i)
        text += lines[i % lines.size()] + QLatin1Char('\n');
    text.truncate(length);
    return text;
}

QString randomMarkup(qsizetype length)
{
    // A fixed seed gives the same text on every run, so figures compare across runs.
    QRandomGenerator random(7);
    const QString alphabet = QStringLiteral("*_~[]()#:/.-aZ09 \n");
    // Left uninitialized, since the loop writes every character.
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

void report(const char *what, const std::vector<double> &ms, double target)
{
    const double m = median(ms);
    // A target of 0 means no target: only the figures are printed, with no verdict.
    if (target > 0)
        std::printf("%-44s median %8.3f ms  min %8.3f  max %8.3f  (target < %.0f ms: %s)\n", what,
            m, *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
            target, m < target ? "met" : "MISSED");
    else
        std::printf("%-44s median %8.3f ms  min %8.3f  max %8.3f\n", what, m,
            *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    // Flushed so each line shows before the next, possibly long, measurement starts.
    std::fflush(stdout);
}

const char windowQml[] = R"qml(
import QtQuick
import QtQuick.Controls.Material
import Skyfold

ApplicationWindow {
    id: window
    width: 560
    height: 860
    visible: true
    property var dialog: null

    Component { id: aboutComponent; AboutDialog {} }

    function showAbout() {
        if (dialog)
            dialog.destroy()
        dialog = aboutComponent.createObject(window, { version: "1.0.0" })
        dialog.open()
    }
}
)qml";

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // 102400 UTF-16 units; the Cyrillic letters take two bytes in UTF-8, so the byte count printed
    // next is larger.
    const QString text = markupText(100 * 1024);
    std::printf("markup text: %lld characters, %lld bytes of UTF-8\n", qlonglong(text.size()),
        qlonglong(text.toUtf8().size()));
    report("parseText, 100 KB",
        timeRuns(5, 51,
            [&] {
                Parser parser;
                const StyledRun root = parser.parseText(text);
                Q_UNUSED(root);
            }),
        parseTargetMs);
    report("parseText + rich text, 100 KB",
        timeRuns(5, 51,
            [&] {
                Parser parser;
                // The same parse plus the rich-text conversion, so the gap between the two reports
                // is the conversion's cost.
                const RichText rich = toRichText(parser.parseText(text));
                Q_UNUSED(rich);
            }),
        parseTargetMs);
    // 1 << 20 = 1048576 characters.
    const QString random = randomMarkup(1 << 20);
    // One warm-up call and eleven timed calls, as each call takes long.
    report("parseText, 1 MB of random markup",
        timeRuns(1, 11,
            [&] {
                Parser parser;
                const StyledRun root = parser.parseText(random);
                Q_UNUSED(root);
            }),
        0);

    // The dialog's frame and links read the application state and the links.
    const Endpoints endpoints = defaultEndpoints();
    // The state and the links are handed to the engine before loadData, because the dialog reads
    // them when it is created.
    AppState state(endpoints);
    DesktopLinkLauncher launcher;
    Links links(endpoints, launcher);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppState::provide(engine, state);
    Links::provide(engine, links);
    engine.loadData(windowQml);
    // Exit status 1 when the QML window could not be built.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    bool swapped = false;
    // Connected once; the flag is reset before each opening.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    const auto untilFirstFrame = [&] {
        swapped = false;
        QMetaObject::invokeMethod(window, "showAbout");
        // WaitForMoreEvents blocks between events instead of spinning while waiting for the frame.
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    // Let the window settle before timing.
    for (int i = 0; i < 3 && !swapped; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // A single untimed-warm-up run, reported apart, so the first creation's extra cost does not
    // skew the median below.
    report("about dialog to first frame, first opening", timeRuns(0, 1, untilFirstFrame), 0);
    // Three warm-ups, then 31 timed runs; each showAbout destroys the previous dialog before it
    // builds the next.
    report("about dialog to first frame", timeRuns(3, 31, untilFirstFrame), dialogTargetMs);
    return 0;
}
