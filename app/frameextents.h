#pragma once

class QWindow;

namespace skyfold {

// Asks the window manager for the frame it will put around the window,
// before the window is shown, so that the window can be placed with its
// frame inside the work area from the first frame on (QWindow::frameMargins
// then knows it). X11 only (_NET_REQUEST_FRAME_EXTENTS); elsewhere nothing.
void requestFrameExtents(QWindow &window);

} // namespace skyfold
