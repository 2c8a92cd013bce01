/*
 * Emits snackBarRequested only when a slot is connected to it, and reports whether it emitted.
 */
#include "base/scaffoldkey.h"

#include <QMetaMethod>

namespace skyfold {

bool ScaffoldKey::showSnackBar(const QString &text, int durationMs)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ScaffoldKey::snackBarRequested)))
        return false;
    emit snackBarRequested(text, durationMs);
    return true;
}

} // namespace skyfold
