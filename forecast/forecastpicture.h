#pragma once

#include <QImage>
#include <QSize>

namespace skyfold {

// A picture as the screen shows it: the pixels, the size the picture had
// when it was downloaded, and whether its advertising band is cropped off.
// The mask and its offset are chosen from these, never from values that may
// have changed since the picture was made.
struct ForecastPicture
{
    QImage image;
    QSize sourceSize;
    bool cropped = false;
};

} // namespace skyfold
