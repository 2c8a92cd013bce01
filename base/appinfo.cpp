/*
 * Builds the application record from compiled-in build constants, leaving signature and installer
 * store empty, and delivers it asynchronously.
 */
#include "base/appinfo.h"

#include "base/buildsettings.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace skyfold {

AppInfo BuildAppInfoSource::record()
{
    AppInfo info;
    info.appName = QLatin1String(build::appName);
    info.packageName = QLatin1String(build::appId);
    info.version = QLatin1String(build::version);
    info.buildNumber = QLatin1String(build::buildNumber);
    info.buildSignature = QString();
    info.installerStore = QString();
    return info;
}

QCoro::Task<std::optional<AppInfo>> BuildAppInfoSource::fetch()
{
    QTimer turn;
    turn.setSingleShot(true);
    // A zero-delay timer resumes the coroutine on the next event-loop turn, never synchronously.
    turn.start(0);
    co_await turn;
    co_return record();
}

} // namespace skyfold
