/*
 * Reads a resource picture with the format fixed to PNG, probing no other.
 */
#include "base/pngasset.h"

#include <QImageReader>

namespace skyfold {

QImage readPngAsset(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace skyfold
