#include "app/windowactivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace skyfold {

void announceStartupId(const QByteArray &startupId)
{
    if (startupId.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    // Handed out as a generic function; through void (*)() to its own type.
    using SetStartupId = void (*)(const char *);
    if (auto function
        = native->nativeResourceFunctionForIntegration(QByteArrayLiteral("setstartupid")))
        reinterpret_cast<SetStartupId>(reinterpret_cast<void (*)()>(function))(
            startupId.constData());
}

void requestActivation(QWindow &window, const QByteArray &activationToken)
{
    const bool handOn = !activationToken.isEmpty()
        && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (handOn)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window.requestActivate();
    // Qt takes it out itself when the compositor offers activation.
    if (handOn)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace skyfold
