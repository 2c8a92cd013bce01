#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace skyfold {

// The start-up shell: the window's creation starts the two start-up loads, and the
// launch screen (the hidden window) is held until the home page releases it.
class Startup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(
        bool launchScreenReleased READ launchScreenReleased NOTIFY launchScreenReleasedChanged)
    Q_PROPERTY(int loadsStarted READ loadsStarted NOTIFY loadsStartedChanged)

public:
    using Load = std::function<void()>;

    Startup(Load startRemoteSettings, Load startCatalogueRead, QObject *parent = nullptr);

    // Called as the window is created: starts both loads, without waiting
    // for them, every time.
    Q_INVOKABLE void startLoads();
    // Allows the first frame; only the first call has an effect.
    Q_INVOKABLE void releaseLaunchScreen();

    bool launchScreenReleased() const { return m_released; }
    int loadsStarted() const { return m_loadsStarted; }

signals:
    void launchScreenReleasedChanged();
    void loadsStartedChanged();

private:
    Load m_startRemoteSettings;
    Load m_startCatalogueRead;
    bool m_released = false;
    int m_loadsStarted = 0;
};

} // namespace skyfold
