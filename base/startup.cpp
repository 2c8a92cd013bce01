/*
 * Runs the two injected start-up loads and counts each call, and latches the launch-screen
 * release, announcing each through its property's change signal.
 */
#include "base/startup.h"

namespace skyfold {

Startup::Startup(Load startRemoteSettings, Load startCatalogueRead, QObject *parent)
    : QObject(parent)
    , m_startRemoteSettings(std::move(startRemoteSettings))
    , m_startCatalogueRead(std::move(startCatalogueRead))
{ }

void Startup::startLoads()
{
    if (m_startRemoteSettings)
        m_startRemoteSettings();
    if (m_startCatalogueRead)
        m_startCatalogueRead();
    // Counts calls, not loads begun: it rises even when both functions are empty.
    ++m_loadsStarted;
    emit loadsStartedChanged();
}

void Startup::releaseLaunchScreen()
{
    if (m_released)
        return;
    m_released = true;
    emit launchScreenReleasedChanged();
}

} // namespace skyfold
