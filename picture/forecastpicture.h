#pragma once

#include <QImage>
#include <QSize>

#include <memory>

namespace skyfold {

namespace hours {
struct HourTable;
}

// A picture as the screen shows it: the pixels, the size the picture had
// when it was downloaded (logical pixels for one we drew), whether its
// advertising band is cropped off, and whether we drew it ourselves, in
// which case it never had a band.
// The mask and its offset are chosen from these, never from values that may
// have changed since the picture was made.
struct ForecastPicture
{
    QImage image;
    QSize sourceSize;
    bool cropped = false;
    bool drawn = false;
    // The picture of an earlier retrieval, handed back because this one
    // failed: it stays on screen, and the user is told that it is not new.
    bool kept = false;
    // What a drawing of ours shows hour by hour, in words; none for a
    // downloaded picture.
    std::shared_ptr<const hours::HourTable> hours {};
};

} // namespace skyfold
