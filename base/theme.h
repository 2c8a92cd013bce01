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
    static QColor primary();
    static QColor surface();
    static QColor surfaceText();
    // Material palette shades.
    static QColor blue();
    static QColor red();
    // The page's title line, the legend's paper, the snack bar, and the
    // menu row that the keyboard is on (blue, faint).
    static QColor titleBackground();
    static QColor legendBackground();
    static QColor snackBarBackground();
    static QColor keyboardRow();

    static QString iconFont();
    static QString outlinedIconFont();

    // Material icons by code point: a button's upper-casing breaks ligatures.
    static QString star();
    static QString starBorder();
    static QString menu();
    static QString arrowCircleLeft();
    static QString arrowCircleRight();
    static QString deleteForever();
    static QString locationOn();
    static QString legendToggle();
    static QString refresh();
    static QString gesture();
    static QString mobileScreenShare();
    static QString documentScanner();
    static QString download();
    static QString infoOutline();
    static QString errorOutline();
};

} // namespace skyfold
