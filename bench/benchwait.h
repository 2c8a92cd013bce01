#pragma once

// How the benchmarks wait while another program or thread runs.
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <functional>

namespace skyfold::bench {

// Handles events until `done` or `ms` pass, asleep in between. A loop of
// processEvents(flags, ms) would keep a core busy (that overload never
// waits), which the measured start would then lack.
inline void waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer tick; // wakes the wait to look at the clock
    tick.start(20);
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    while (!done() && t.elapsed() < ms)
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

inline void sleepInEvents(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace skyfold::bench
