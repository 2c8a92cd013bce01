#include "base/snackbarhandle.h"

namespace skyfold {

bool SnackBarHandle::showSnackBar(const QString &text, int durationMs)
{
    // Counted, not isSignalConnected(): a QML handler's mark stays after the
    // handler is gone.
    if (receivers(SIGNAL(snackBarRequested(QString, int))) == 0)
        return false;
    emit snackBarRequested(text, durationMs);
    return true;
}

} // namespace skyfold
