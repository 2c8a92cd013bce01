#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace skyfold {

// The start-up shell: MyApp's build starts the two start-up loads, and the
// launch screen (the hidden window) is held until the home page releases it.
class Startup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool launchScreenReleased READ launchScreenReleased NOTIFY launchScreenReleasedChanged)
    Q_PROPERTY(int myAppBuilds READ myAppBuilds NOTIFY myAppBuildsChanged)

public:
    using Load = std::function<void()>;

    Startup(Load startRemoteSettings, Load startCatalogueRead, QObject *parent = nullptr);

    // MyApp's build: starts both loads, without waiting for them, every time.
    Q_INVOKABLE void buildMyApp();
    // Allows the first frame; only the first call has an effect.
    Q_INVOKABLE void releaseLaunchScreen();

    bool launchScreenReleased() const { return m_released; }
    int myAppBuilds() const { return m_builds; }

signals:
    void launchScreenReleasedChanged();
    void myAppBuildsChanged();

private:
    Load m_startRemoteSettings;
    Load m_startCatalogueRead;
    bool m_released = false;
    int m_builds = 0;
};

} // namespace skyfold
