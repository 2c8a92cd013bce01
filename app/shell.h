#pragma once

#include "app/windowplacement.h"
#include "base/endpoints.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QQmlApplicationEngine;
class QQuickWindow;

namespace skyfold {

class AppInfoSource;
class AppState;
class HttpClient;
class LinkLauncher;
class Links;
class MyHomePageState;
class SourceChoice;
class Startup;

struct ShellOptions
{
    AppInfoSource *appInfoSource = nullptr; // default: the build's record
    QString preferencesFile; // default: the standard location
    bool demo = false; // the title says that the data are test data
    std::optional<WindowPlace> place; // default: the window's own size, placed by the system
    Endpoints endpoints = defaultEndpoints(); // the run's outside addresses
    LinkLauncher *linkLauncher = nullptr; // default: the desktop's; must outlive the shell
};

// Wires the core objects of one run and loads the QML shell. The entry point
// and the UI tests both use it, so the tests run the application's own wiring.
class Shell : public QObject
{
    Q_OBJECT
public:
    using Options = ShellOptions;

    explicit Shell(const Options &options = {}, QObject *parent = nullptr);
    ~Shell() override;

    // Loads the window into the engine; false when QML failed to load.
    bool load(QQmlApplicationEngine &engine);

    // Registers the icon fonts once per process, on the thread pool:
    // fontconfig's own start, most of the cost, runs beside whatever the
    // caller does next. load() waits for it before any text is laid out.
    static QFuture<void> registerFonts();
    // Shows the window (once the launch screen is released), restores it
    // from minimised and asks for it to be raised and focused, with the
    // launcher's tokens of the start that asked (either may be empty).
    void bringToFront(const QByteArray &startupId = {}, const QByteArray &activationToken = {});
    // Runs the step once after the window's next frame.
    void afterNextFrame(std::function<void()> step);

    AppState &state();
    Links &links();
    MyHomePageState &home();
    Startup &startup();
    HttpClient &http();
    // The choice of forecast source; the entry point gives it the command
    // line's source before the window loads.
    SourceChoice &sourceChoice();
    QQuickWindow *window() const { return m_window; }

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_demo = false;
    std::optional<WindowPlace> m_place;
    QQuickWindow *m_window = nullptr;
};

} // namespace skyfold
