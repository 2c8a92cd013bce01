// The city chooser and the preferences store.
//  1. Opening the chooser over a 500-city catalogue (both lists computed,
//     sorted and logged) until its first frame is on screen.
//     Target: median < 100 ms.
//  2. A preferences save: the time it holds the user-interface thread (the
//     values are taken and handed to the writer thread). Target: median
//     < 5 ms. Also reported, without a target: from the request until the
//     file has been synced and replaced on disk, which the disk dictates.
// The chooser writes one debug line per city: run with >/dev/null to keep
// only the figures, which go to standard error.

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "bench/benchstats.h"
#include "home/citychooser.h"
#include "home/preferences.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using bench::median;

namespace {

constexpr double openTargetMs = 100.0;
constexpr double saveTargetMs = 5.0;
constexpr int cityCount = 500;

// Runs the event loop until the signal comes; false after five seconds.
template <typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal)
{
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

double maximum(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

bool report(const char *what, const std::vector<double> &ms, double target)
{
    const double m = median(ms);
    std::fprintf(stderr, "%-44s median %7.2f ms  max %7.2f ms  (%zu runs, target < %.0f ms)  %s\n",
        what, m, maximum(ms), ms.size(), target, m < target ? "ok" : "OVER TARGET");
    return m < target;
}

// Random-looking Cyrillic names, so the sort has real work to do.
QJsonObject bigCatalogue()
{
    const QStringList stems { "Бел", "Ново", "Старо", "Ёл", "Яр", "Крас", "Зелено", "Мало", "Вели",
        "Усть" };
    const QStringList ends { "горск", "город", "поль", "ково", "ино", "ск", "евка", "озёрск" };
    QJsonArray cities;
    for (int i = 1; i <= cityCount; ++i) {
        const QString name = stems[(i * 7) % stems.size()] + ends[(i * 3) % ends.size()]
            + QStringLiteral("-%1 (РФ)").arg((i * 7919) % 1000);
        cities.append(QJsonObject { { "id", i }, { "name", name },
            { "row", QString::number(17 + i % 580) }, { "col", QString::number(17 + i % 410) } });
    }
    return { { "cities", cities } };
}

const char *windowQml = R"(
import QtQuick
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

ApplicationWindow {
    id: window
    required property CityChooserModel chooserModel
    width: 560
    height: 860
    visible: true
    CityChooser { objectName: "chooser"; model: window.chooserModel }
}
)";

std::vector<double> timeOpening(int warmUp, int runs)
{
    AppState state(defaultEndpoints());
    state.setCitiesCatalogue(cityCatalogueOf(bigCatalogue()));
    QList<qint64> favorites;
    for (qint64 id = 5; id <= cityCount; id += 50)
        favorites << id;
    state.setFavorites(favorites);

    CityChooserModel model(state);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppState::provide(engine, state);
    QQmlComponent component(&engine);
    component.setData(windowQml, QUrl(QStringLiteral("qrc:/bench/ChooserWindow.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        { { "chooserModel", QVariant::fromValue<QObject *>(&model) } }));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "cannot load the chooser: %s\n", qPrintable(component.errorString()));
        return {};
    }
    QObject *chooser = window->findChild<QObject *>("chooser");
    waitFor(window, &QQuickWindow::frameSwapped); // the window's first frame

    std::vector<double> ms;
    for (int i = 0; i < warmUp + runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        model.open();
        if (!waitFor(window, &QQuickWindow::frameSwapped))
            return {};
        if (i >= warmUp)
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        QMetaObject::invokeMethod(chooser, "close");
        QElapsedTimer closing;
        closing.start();
        while (chooser->property("visible").toBool() && closing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ms;
}

struct SaveTimes
{
    std::vector<double> uiThread;
    std::vector<double> onDisk;
};

SaveTimes timeSaving(int warmUp, int runs)
{
    QTemporaryDir dir;
    AppState state(defaultEndpoints());
    Preferences prefs(state, dir.filePath(QStringLiteral("skyfold.conf")));
    prefs._loadPreferences();
    waitFor(&prefs, &Preferences::loaded);
    state.setFavorites({ 12, 7, 33, 41 });

    SaveTimes times;
    for (int i = 0; i < warmUp + runs; ++i) {
        state.setCityName(QStringLiteral("Город %1").arg(i));
        bool written = false;
        const QMetaObject::Connection done
            = QObject::connect(&prefs, &Preferences::saved, [&written] { written = true; });
        QElapsedTimer timer;
        timer.start();
        prefs._savePreferences();
        // The save's own turn of the event loop.
        QCoreApplication::processEvents();
        const double uiMs = double(timer.nsecsElapsed()) / 1e6;
        if (!written && !waitFor(&prefs, &Preferences::saved))
            return {};
        QObject::disconnect(done);
        if (i >= warmUp) {
            times.uiThread.push_back(uiMs);
            times.onDisk.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    const std::vector<double> opening = timeOpening(3, 21);
    const SaveTimes saving = timeSaving(5, 51);
    flushLog();
    if (opening.empty() || saving.uiThread.empty()) {
        std::fprintf(stderr, "a run did not finish\n");
        return 2;
    }
    bool ok = report("chooser, 500 cities, open to first frame", opening, openTargetMs);
    ok = report("preferences save, user-interface thread", saving.uiThread, saveTargetMs) && ok;
    std::fprintf(stderr, "%-44s median %7.2f ms  max %7.2f ms  (no target)\n",
        "preferences save, request to synced file", median(saving.onDisk), maximum(saving.onDisk));
    return ok ? 0 : 1;
}
