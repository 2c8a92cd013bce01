#pragma once

#include <QColor>

namespace skyfold {

namespace palette {
inline const QColor blue { 0x21, 0x96, 0xF3 }; // Blue 500
inline const QColor red { 0xF4, 0x43, 0x36 }; // Red 500
inline const QColor blueGrey { 0x60, 0x7D, 0x8B }; // Blue Grey 500
inline const QColor titleBackground { 0xFE, 0xF9, 0xEE };
} // namespace palette

namespace glyph {
inline constexpr char16_t star = 0xe838;
inline constexpr char16_t starBorder = 0xe83a;
} // namespace glyph

} // namespace skyfold
