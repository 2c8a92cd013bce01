#pragma once

#include <QImage>
#include <QString>

namespace skyfold {

// A PNG picture of the resources, read as the PNG it is: a reader left to
// guess the format loads and asks every image plugin first, which costs a
// start several milliseconds. Null when it does not decode.
QImage readPngAsset(const QString &path);

} // namespace skyfold
