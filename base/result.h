#pragma once

#include <QString>

#include <tl/expected.hpp>

namespace skyfold {

// The outcome of an operation that can fail in an expected way (a malformed
// answer, a missing value): the value, or the reason it could not be had.
// Exceptions stay for what is truly exceptional.
template <typename T> using Result = tl::expected<T, QString>;

inline tl::unexpected<QString> failure(QString reason)
{
    return tl::unexpected<QString>(std::move(reason));
}

} // namespace skyfold
