#pragma once

#include "base/appinfo.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace skyfold::test {

// Application information as a test wants it: by default none ever arrives
// (the forecast area stays hidden); with a build number, the record of an
// installed build.
class FakeAppInfo : public AppInfoSource
{
public:
    FakeAppInfo() = default;
    explicit FakeAppInfo(const QString &buildNumber) { setBuild(buildNumber); }

    void setBuild(const QString &buildNumber)
    {
        AppInfo installed;
        installed.buildNumber = buildNumber;
        info = installed;
    }

    QCoro::Task<std::optional<AppInfo>> fetch() override { co_return info; }

    std::optional<AppInfo> info;
};

} // namespace skyfold::test
