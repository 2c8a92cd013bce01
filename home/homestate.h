#pragma once

#include "app/appinfo.h"
#include "app/clock.h"

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

class AppState;
class Startup;

// The home page's long-lived state: owns the page's operations and the
// values the views bind to. A "rebuild" here is a request to fetch the
// forecast anew and reset the zoom; bindings refresh everything else.
class MyHomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY isLandscapeChanged)
    Q_PROPERTY(bool forecastShown READ forecastShown NOTIFY forecastShownChanged)
    Q_PROPERTY(skyfold::AppInfo appInfo READ appInfo NOTIFY appInfoChanged)
    Q_PROPERTY(int buildSerial READ buildSerial NOTIFY rebuilt)
    Q_PROPERTY(qint64 lastLoadMillis READ lastLoadMillis NOTIFY lastLoadMillisChanged)

public:
    static constexpr qint64 reloadAfterMillis = 60000;

    MyHomePageState(AppState &state, AppInfoSource &appInfoSource, Clock clock,
                    QObject *parent = nullptr);

    // Start of life: application information, preferences, lifecycle
    // observer, release of the launch screen. Runs once.
    Q_INVOKABLE void startOfLife();
    void setStartup(Startup *startup) { m_startup = startup; }

    // The rebuild request: a new retrieval (when the forecast area is shown)
    // and a fresh zoom state.
    Q_INVOKABLE void reload();

    // The page's size in logical pixels; logs it and re-lays the page, but
    // fetches nothing.
    Q_INVOKABLE void setScreenSize(qreal width, qreal height);

    // Application lifecycle change (Qt::ApplicationState).
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    bool isLandscape() const { return m_isLandscape; }
    bool forecastShown() const;
    AppInfo appInfo() const { return m_appInfo; }
    int buildSerial() const { return m_buildSerial; }
    qint64 lastLoadMillis() const { return m_lastLoadMillis; }
    void setLastLoadMillis(qint64 millis);
    qint64 sinceLastLoadMillis() const { return m_sinceLastLoadMillis; }
    int retrievalsStarted() const { return m_retrievalsStarted; }

    AppState &appState() { return m_state; }

signals:
    void isLandscapeChanged();
    void forecastShownChanged();
    void appInfoChanged();
    void rebuilt();
    void lastLoadMillisChanged();
    // A new retrieval for the then current city was started.
    void forecastRequested();

private:
    QCoro::Task<> _initPackageInfo();
    void measureScreen();

    AppState &m_state;
    AppInfoSource &m_appInfoSource;
    Clock m_clock;
    Startup *m_startup = nullptr;

    bool m_isLandscape = false;
    qint64 m_lastLoadMillis = 0;
    qint64 m_sinceLastLoadMillis = 0;
    AppInfo m_appInfo;
    QSizeF m_screenSize;
    int m_buildSerial = 0;
    int m_retrievalsStarted = 0;
    bool m_started = false;
};

} // namespace skyfold
