#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace skyfold {

// What the platform reports about the running application.
struct AppInfo
{
    Q_GADGET
    QML_VALUE_TYPE(appInfo)
    Q_PROPERTY(QString appName MEMBER appName CONSTANT)
    Q_PROPERTY(QString packageName MEMBER packageName CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(QString buildNumber MEMBER buildNumber CONSTANT)
    Q_PROPERTY(QString buildSignature MEMBER buildSignature CONSTANT)
    Q_PROPERTY(QString installerStore MEMBER installerStore CONSTANT)
public:
    QString appName = QStringLiteral("Unknown");
    QString packageName = QStringLiteral("Unknown");
    QString version = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
    QString buildSignature = QStringLiteral("Unknown");
    QString installerStore = QStringLiteral("Unknown");
    bool operator==(const AppInfo &) const = default;
};

// Delivers the application information asynchronously; nothing when the
// platform cannot supply it.
class AppInfoSource
{
public:
    virtual ~AppInfoSource() = default;
    virtual QCoro::Task<std::optional<AppInfo>> fetch() = 0;
};

// The record compiled from the build settings, delivered on the next turn of
// the event loop.
class BuildAppInfoSource : public AppInfoSource
{
public:
    QCoro::Task<std::optional<AppInfo>> fetch() override;
    static AppInfo record();
};

} // namespace skyfold
