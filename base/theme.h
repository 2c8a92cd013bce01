/*
 * Holds the shared look as constant values that C++ and QML read from the same functions. C++
 * calls the static getters directly. QML reaches the same getters through CONSTANT properties of a
 * singleton, so no change signals exist or are needed. The inherited QObject constructor gives the
 * default constructor through which the QML engine can build its single instance. Each getter
 * builds its value anew, and the icon getters all go through glyph.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyfold {

// The colours, icon fonts and icon code points of every view: static
// functions for C++, the same values as the QML singleton Theme.
class Theme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surfaceText READ surfaceText CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor titleBackground READ titleBackground CONSTANT)
    Q_PROPERTY(QColor legendBackground READ legendBackground CONSTANT)
    Q_PROPERTY(QColor snackBarBackground READ snackBarBackground CONSTANT)
    Q_PROPERTY(QColor keyboardRow READ keyboardRow CONSTANT)

    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    Q_PROPERTY(QString outlinedIconFont READ outlinedIconFont CONSTANT)

    Q_PROPERTY(QString star READ star CONSTANT)
    Q_PROPERTY(QString starBorder READ starBorder CONSTANT)
    Q_PROPERTY(QString menu READ menu CONSTANT)
    Q_PROPERTY(QString arrowCircleLeft READ arrowCircleLeft CONSTANT)
    Q_PROPERTY(QString arrowCircleRight READ arrowCircleRight CONSTANT)
    Q_PROPERTY(QString deleteForever READ deleteForever CONSTANT)
    Q_PROPERTY(QString locationOn READ locationOn CONSTANT)
    Q_PROPERTY(QString legendToggle READ legendToggle CONSTANT)
    Q_PROPERTY(QString refresh READ refresh CONSTANT)
    Q_PROPERTY(QString gesture READ gesture CONSTANT)
    Q_PROPERTY(QString mobileScreenShare READ mobileScreenShare CONSTANT)
    Q_PROPERTY(QString documentScanner READ documentScanner CONSTANT)
    Q_PROPERTY(QString download READ download CONSTANT)
    Q_PROPERTY(QString infoOutline READ infoOutline CONSTANT)
    Q_PROPERTY(QString errorOutline READ errorOutline CONSTANT)

public:
    using QObject::QObject;

    // The light scheme seeded from Blue Grey 500.
    static QColor primary() { return QColor(0x11, 0x66, 0x82); }
    // A plain colour with no alpha given, so it is fully opaque.
    static QColor surface() { return QColor(0xF6, 0xFA, 0xFD); }
    // Also fully opaque, like every colour here except keyboardRow.
    static QColor surfaceText() { return QColor(0x17, 0x1C, 0x1F); }
    // Material palette shades: Blue 500, Red 500.
    static QColor blue() { return QColor(0x21, 0x96, 0xF3); }
    // A fully opaque colour; only keyboardRow sets an alpha.
    static QColor red() { return QColor(0xF4, 0x43, 0x36); }
    // The page's title line, the legend's paper, the snack bar, and the
    // menu row that the keyboard is on (blue, faint).
    static QColor titleBackground() { return QColor(0xFE, 0xF9, 0xEE); }
    // Differs from titleBackground only in its red channel, 0xFD against 0xFE.
    static QColor legendBackground() { return QColor(0xFD, 0xF9, 0xEE); }
    // Equal red, green and blue values, so a neutral grey.
    static QColor snackBarBackground() { return QColor(0x32, 0x32, 0x32); }
    // The RGB of blue() with alpha 0x1A, that is 26 of 255, so the row shows faintly over what
    // lies beneath.
    static QColor keyboardRow() { return QColor(0x21, 0x96, 0xF3, 0x1A); }

    // The name must match a font present at run time for the code points below to draw as icons.
    static QString iconFont() { return QStringLiteral("Material Icons"); }
    // The outlined family, to be paired with the same code points.
    static QString outlinedIconFont() { return QStringLiteral("Material Icons Outlined"); }

    // Material icons by code point: a button's upper-casing breaks ligatures.
    static QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }
    // Each icon getter returns a one-character string, so the text can be set directly on a button
    // or label.
    static QString star() { return glyph(0xe838); }
    // The same family of icon as star, at its own code point.
    static QString starBorder() { return glyph(0xe83a); }
    static QString menu() { return glyph(0xe5d2); }
    static QString arrowCircleLeft() { return glyph(0xeaa7); }
    static QString arrowCircleRight() { return glyph(0xeaaa); }
    static QString deleteForever() { return glyph(0xe92b); }
    static QString locationOn() { return glyph(0xe0c8); }
    // Every code point passed here fits in one char16_t.
    static QString legendToggle() { return glyph(0xf11b); }
    static QString refresh() { return glyph(0xe5d5); }
    static QString gesture() { return glyph(0xe155); }
    static QString mobileScreenShare() { return glyph(0xe0e7); }
    static QString documentScanner() { return glyph(0xe5fa); }
    static QString download() { return glyph(0xf090); }
    static QString infoOutline() { return glyph(0xe88f); }
    // Like the rest, this yields a one-character string to be drawn in iconFont or
    // outlinedIconFont.
    static QString errorOutline() { return glyph(0xe001); }
};

} // namespace skyfold
