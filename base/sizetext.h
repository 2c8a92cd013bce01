#pragma once

#include <QString>

namespace skyfold {

// A size as a limit is said: "1 MiB", "64 KiB", else "1000 bytes".
inline QString sizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    if (bytes > 0 && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes > 0 && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace skyfold
