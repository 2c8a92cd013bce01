/*
 * Lets tests and benchmarks reach the home page state's private retrievals and helpers through
 * static members, so that code outside the class can call them.
 */
#pragma once

// The one way tests and benchmarks reach the home page's private operations.
#include "home/homestate.h"

namespace skyfold::test {

struct HomeStateAccess
{
    using Retrieval = QCoro::Task<Result<ForecastPicture>> (MyHomePageState::*)(CancelToken *);
    // The four retrievals share one signature, a cancel token in and a task for a forecast picture
    // out, so a test can hold any of them as one Retrieval value.
    static constexpr Retrieval getPage = &MyHomePageState::_getPage;
    static constexpr Retrieval getPoint = &MyHomePageState::_getPoint;
    static constexpr Retrieval getMetno = &MyHomePageState::_getMetno;
    static constexpr Retrieval getAuto = &MyHomePageState::_getAuto;

    static void forecast(MyHomePageState &home) { home._forecast(); }
    static QString makeURL(MyHomePageState &home) { return home._makeURL(); }
    static QString getMeteoJSVarS(const QString &body, const QString &name)
    {
        return MyHomePageState::_getMeteoJSVarS(body, name);
    }
};

} // namespace skyfold::test
