#pragma once

#include <QByteArray>

class QWindow;

namespace skyfold {

// The launcher's proof that the user asked for this window, handed to the
// platform so that the window manager lets it take the focus.

// X11: the startup id goes on the window's client leader as _NET_STARTUP_ID,
// whose time stamp the window manager weighs against the user's last input.
// Call it before the window is shown, raised or restored. Other platforms
// and an empty id: nothing.
void announceStartupId(const QByteArray &startupId);

// requestActivate(); on Wayland with the activation token, which Qt's
// xdg-shell reads from XDG_ACTIVATION_TOKEN at that moment. The token never
// stays in the environment, so no program started later inherits it.
void requestActivation(QWindow &window, const QByteArray &activationToken);

} // namespace skyfold
