#pragma once

// What the retrieval tests share: the home page with its parts, and one
// retrieval run to its end.
#include "../homefixture.h"
#include "home/homestate.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

namespace skyfold::test {

struct Outcome
{
    bool finished = false;
    bool failed = false;
    ForecastPicture picture;
};

// Runs one retrieval of the home page (its _getPage or _getPoint) to its end.
inline Outcome retrieveWith(MyHomePageState &home,
    QCoro::Task<ForecastPicture> (MyHomePageState::*operation)(CancelToken *))
{
    Outcome outcome;
    [](MyHomePageState &h, QCoro::Task<ForecastPicture> (MyHomePageState::*op)(CancelToken *),
        Outcome &o) -> QCoro::Task<> {
        try {
            o.picture = co_await (h.*op)(nullptr);
        } catch (const std::exception &) {
            o.failed = true;
        }
        o.finished = true;
    }(home, operation, outcome);
    QElapsedTimer waited;
    waited.start();
    while (!outcome.finished && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return outcome;
}

} // namespace skyfold::test
