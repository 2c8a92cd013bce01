#include "markup/constants.h"

namespace skyfold {

// Shade 500 and accent A200 of each palette colour, then "light" (shade 100)
// and "dark" (shade 800) partners. darkGreenAccent is Light Green A400 and has
// no light partner.
const std::array<NamedColor, 60> colorTable { {
    { u"red", 0xFFF44336u }, // Red 500
    { u"redAccent", 0xFFFF5252u }, // Red A200
    { u"pink", 0xFFE91E63u }, // Pink 500
    { u"pinkAccent", 0xFFFF4081u }, // Pink A200
    { u"purple", 0xFF9C27B0u }, // Purple 500
    { u"purpleAccent", 0xFFE040FBu }, // Purple A200
    { u"deepPurple", 0xFF673AB7u }, // Deep Purple 500
    { u"deepPurpleAccent", 0xFF7C4DFFu }, // Deep Purple A200
    { u"indigo", 0xFF3F51B5u }, // Indigo 500
    { u"indigoAccent", 0xFF536DFEu }, // Indigo A200
    { u"blue", 0xFF2196F3u }, // Blue 500
    { u"blueAccent", 0xFF448AFFu }, // Blue A200
    { u"lightBlue", 0xFF03A9F4u }, // Light Blue 500
    { u"lightBlueAccent", 0xFF40C4FFu }, // Light Blue A200
    { u"cyan", 0xFF00BCD4u }, // Cyan 500
    { u"cyanAccent", 0xFF18FFFFu }, // Cyan A200
    { u"teal", 0xFF009688u }, // Teal 500
    { u"tealAccent", 0xFF64FFDAu }, // Teal A200
    { u"green", 0xFF4CAF50u }, // Green 500
    { u"greenAccent", 0xFF69F0AEu }, // Green A200
    { u"lightGreen", 0xFF8BC34Au }, // Light Green 500
    { u"lightGreenAccent", 0xFFB2FF59u }, // Light Green A200
    { u"lime", 0xFFCDDC39u }, // Lime 500
    { u"limeAccent", 0xFFEEFF41u }, // Lime A200
    { u"yellow", 0xFFFFEB3Bu }, // Yellow 500
    { u"yellowAccent", 0xFFFFFF00u }, // Yellow A200
    { u"amber", 0xFFFFC107u }, // Amber 500
    { u"amberAccent", 0xFFFFD740u }, // Amber A200
    { u"orange", 0xFFFF9800u }, // Orange 500
    { u"orangeAccent", 0xFFFFAB40u }, // Orange A200
    { u"deepOrange", 0xFFFF5722u }, // Deep Orange 500
    { u"deepOrangeAccent", 0xFFFF6E40u }, // Deep Orange A200
    { u"brown", 0xFF795548u }, // Brown 500
    { u"grey", 0xFF9E9E9Eu }, // Grey 500
    { u"blueGrey", 0xFF607D8Bu }, // Blue Grey 500
    { u"black", 0xFF000000u }, // black
    { u"white", 0xFFFFFFFFu }, // white
    { u"lightPink", 0xFFF8BBD0u }, // Pink 100
    { u"darkPink", 0xFFAD1457u }, // Pink 800
    { u"lightPurple", 0xFFE1BEE7u }, // Purple 100
    { u"darkPurple", 0xFF6A1B9Au }, // Purple 800
    { u"lightIndigo", 0xFFC5CAE9u }, // Indigo 100
    { u"darkIndigo", 0xFF283593u }, // Indigo 800
    { u"lightBlueGrey", 0xFFCFD8DCu }, // Blue Grey 100
    { u"darkBlueGrey", 0xFF37474Fu }, // Blue Grey 800
    { u"lightTeal", 0xFFB2DFDBu }, // Teal 100
    { u"darkTeal", 0xFF00695Cu }, // Teal 800
    { u"darkGreenAccent", 0xFF76FF03u }, // Light Green A400
    { u"lightYellow", 0xFFFFF9C4u }, // Yellow 100
    { u"darkYellow", 0xFFF9A825u }, // Yellow 800
    { u"lightAmber", 0xFFFFECB3u }, // Amber 100
    { u"darkAmber", 0xFFFF8F00u }, // Amber 800
    { u"lightOrange", 0xFFFFE0B2u }, // Orange 100
    { u"darkOrange", 0xFFEF6C00u }, // Orange 800
    { u"lightDeepOrange", 0xFFFFCCBCu }, // Deep Orange 100
    { u"darkDeepOrange", 0xFFD84315u }, // Deep Orange 800
    { u"lightBrown", 0xFFD7CCC8u }, // Brown 100
    { u"darkBrown", 0xFF4E342Eu }, // Brown 800
    { u"lightGrey", 0xFFF5F5F5u }, // Grey 100
    { u"darkGrey", 0xFF424242u }, // Grey 800
} };

const QHash<QString, QRgb> &colorMap()
{
    static const QHash<QString, QRgb> map = [] {
        QHash<QString, QRgb> m;
        m.reserve(qsizetype(colorTable.size()));
        for (const NamedColor &c : colorTable)
            m.insert(QString::fromUtf16(c.name.data(), qsizetype(c.name.size())), c.argb);
        return m;
    }();
    return map;
}

} // namespace skyfold
