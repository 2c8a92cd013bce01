/*
 * Sends the window manager the EWMH request for a window's frame extents over the application's
 * own X connection. It does nothing when the platform is not X11 or when the atom or the root
 * screen cannot be had.
 */
#include "app/frameextents.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace skyfold {

void requestFrameExtents(QWindow &window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char name[] = "_NET_REQUEST_FRAME_EXTENTS";
    // Replies from xcb are allocated with malloc and belong to the caller, hence std::free as the
    // deleter; a failed lookup yields null.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr),
        &std::free);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || !screen)
        return;
    // The message goes to the root window, where the window manager listens
    // (EWMH); it answers by setting _NET_FRAME_EXTENTS on the window.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Zero-initialised above, the request carries no data; format 32 marks its data as 32-bit
    // values.
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom->atom;
    xcb_send_event(connection, false, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&message));
    // Flushed at once, since the answer is needed before the window is shown.
    xcb_flush(connection);
}

} // namespace skyfold
