#pragma once

#include <QHash>
#include <QRgb>
#include <QString>

#include <array>
#include <string_view>

namespace skyfold {

// A colour name of the markup with its 32-bit ARGB value.
struct NamedColor
{
    std::u16string_view name;
    QRgb argb;
};

// The colour names the markup knows: Material palette shades, exact and
// case-sensitive names.
extern const std::array<NamedColor, 60> colorTable;

// The same table keyed by name.
const QHash<QString, QRgb> &colorMap();

} // namespace skyfold
