/*
 * Gives the bodies of Theme's colour, font-family and icon getters. Each returns a fixed value
 * built anew on every call, and each icon is a one-character string made from a single UTF-16 code
 * unit.
 */
#include "base/theme.h"

namespace skyfold {

namespace {

// A char16_t holds one UTF-16 unit, so only code points up to 0xFFFF can be passed.
QString glyph(char16_t codePoint)
{
    return QString(QChar(codePoint));
}

} // namespace

QColor Theme::primary()
{
    return QColor(0x11, 0x66, 0x82);
}
QColor Theme::surface()
{
    return QColor(0xF6, 0xFA, 0xFD);
}
QColor Theme::surfaceText()
{
    return QColor(0x17, 0x1C, 0x1F);
}
QColor Theme::blue()
{
    return QColor(0x21, 0x96, 0xF3);
} // Blue 500
QColor Theme::red()
{
    return QColor(0xF4, 0x43, 0x36);
} // Red 500
QColor Theme::titleBackground()
{
    return QColor(0xFE, 0xF9, 0xEE);
}
QColor Theme::legendBackground()
{
    return QColor(0xFD, 0xF9, 0xEE);
}
QColor Theme::snackBarBackground()
{
    return QColor(0x32, 0x32, 0x32);
}
QColor Theme::keyboardRow()
{
    // The same red, green and blue as blue(), with alpha 0x1A, that is 26 of 255, about one tenth
    // opaque.
    return QColor(0x21, 0x96, 0xF3, 0x1A);
}

// A family name to match against the fonts available at run time; the icon strings draw as icons
// only in such a font.
QString Theme::iconFont()
{
    return QStringLiteral("Material Icons");
}
QString Theme::outlinedIconFont()
{
    return QStringLiteral("Material Icons Outlined");
}

// star and starBorder differ in code point alone: the filled and the bordered form.
QString Theme::star()
{
    return glyph(0xe838);
}
QString Theme::starBorder()
{
    return glyph(0xe83a);
}
QString Theme::menu()
{
    return glyph(0xe5d2);
}
QString Theme::arrowCircleLeft()
{
    return glyph(0xeaa7);
}
QString Theme::arrowCircleRight()
{
    return glyph(0xeaaa);
}
QString Theme::deleteForever()
{
    return glyph(0xe92b);
}
QString Theme::locationOn()
{
    return glyph(0xe0c8);
}
QString Theme::legendToggle()
{
    return glyph(0xf11b);
}
QString Theme::refresh()
{
    return glyph(0xe5d5);
}
QString Theme::gesture()
{
    return glyph(0xe155);
}
QString Theme::mobileScreenShare()
{
    return glyph(0xe0e7);
}
QString Theme::documentScanner()
{
    return glyph(0xe5fa);
}
QString Theme::download()
{
    return glyph(0xf090);
}
QString Theme::infoOutline()
{
    return glyph(0xe88f);
}
// Every code point here fits in one UTF-16 unit, as glyph requires.
QString Theme::errorOutline()
{
    return glyph(0xe001);
}

} // namespace skyfold
