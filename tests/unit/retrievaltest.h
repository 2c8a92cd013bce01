#pragma once

// What the retrieval tests share: the home page with its parts, and one
// retrieval run to its end.
#include "home/homestate.h"
#include "tests/fakeappinfo.h"
#include "tests/homefixture.h"
#include "tests/homestateaccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

namespace skyfold::test {

struct Outcome
{
    bool finished = false;
    bool failed = false; // no picture, or given up
    bool cancelled = false;
    ForecastPicture picture;
};

// Runs one retrieval of the home page (its _getPage or _getPoint) to its end.
inline Outcome retrieveWith(MyHomePageState &home,
    QCoro::Task<Result<ForecastPicture>> (MyHomePageState::*operation)(CancelToken *))
{
    Outcome outcome;
    [](MyHomePageState &h,
        QCoro::Task<Result<ForecastPicture>> (MyHomePageState::*op)(CancelToken *),
        Outcome &o) -> QCoro::Task<> {
        try {
            const Result<ForecastPicture> picture = co_await (h.*op)(nullptr);
            if (picture)
                o.picture = *picture;
            o.failed = !picture;
        } catch (const HttpCancelled &) {
            o.failed = o.cancelled = true;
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
