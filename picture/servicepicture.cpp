/*
 * Maps a picture width to the asset of its panel mask by exact match, falling back to a
 * transparent mask for any other width.
 */
#include "picture/servicepicture.h"

namespace skyfold::servicepicture {

QString maskFor(qint64 width)
{
    switch (width) {
    case narrowWidth:
        return QStringLiteral("assets/images/mgram_mask_540.png");
    case wideWidth:
        return QStringLiteral("assets/images/mgram_mask_630.png");
    default:
        return QStringLiteral("assets/images/transp_mask.png");
    }
}

} // namespace skyfold::servicepicture
