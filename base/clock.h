#pragma once

#include <QDateTime>

#include <functional>

namespace skyfold {

// Milliseconds since the Unix epoch; replaced by tests.
using Clock = std::function<qint64()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentMSecsSinceEpoch(); };
}

} // namespace skyfold
