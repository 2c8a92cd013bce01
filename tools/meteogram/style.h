#pragma once

#include <QColor>
#include <QFont>

// Colours and strokes of the meteogram's series: the fake service paints
// with them and the legend explains them, so they are defined once.
namespace skyfold::meteogram {

enum class Series {
    Temperature,
    DewPoint,
    Frost, // area below 0 °C in the temperature panel
    Rain,
    Snow,
    Pressure,
    WindMean,
    WindGust,
    WindDirection,
    CloudBase,
    Visibility,
    Cloud, // drawn with the cover fraction as opacity
    Fog,
    Night, // background of the hours between sunset and sunrise
};

struct SeriesStyle
{
    QRgb color;
    Qt::PenStyle pen;
    qreal width;
};

constexpr SeriesStyle seriesStyle(Series s)
{
    switch (s) {
    case Series::Temperature:
        return { 0xFFE53935, Qt::SolidLine, 2.0 };
    case Series::DewPoint:
        return { 0xFF1E88E5, Qt::DashLine, 1.5 };
    case Series::Frost:
        return { 0xFFD6EAF8, Qt::NoPen, 0 };
    case Series::Rain:
        return { 0xFF1976D2, Qt::NoPen, 0 };
    case Series::Snow:
        return { 0xFF9575CD, Qt::NoPen, 0 };
    case Series::Pressure:
        return { 0xFF2E7D32, Qt::SolidLine, 2.0 };
    case Series::WindMean:
        return { 0xFF3949AB, Qt::SolidLine, 2.0 };
    case Series::WindGust:
        return { 0xFFFB8C00, Qt::DashLine, 1.5 };
    case Series::WindDirection:
        return { 0xFF00897B, Qt::NoPen, 0 };
    case Series::CloudBase:
        return { 0xFF6D4C41, Qt::SolidLine, 1.5 };
    case Series::Visibility:
        return { 0xFF43A047, Qt::SolidLine, 2.0 };
    case Series::Cloud:
        return { 0xFF546E7A, Qt::NoPen, 0 };
    case Series::Fog:
        return { 0xFFF9A825, Qt::NoPen, 0 };
    case Series::Night:
        return { 0xFFECEFF4, Qt::NoPen, 0 };
    }
    return { 0xFF000000, Qt::SolidLine, 1.0 };
}

namespace colors {
inline constexpr QRgb background = 0xFFFFFFFF;
inline constexpr QRgb frame = 0xFF90A4AE;
inline constexpr QRgb grid = 0xFFE3E7EA;
inline constexpr QRgb gridMidnight = 0xFFB0BEC5;
inline constexpr QRgb axisText = 0xFF37474F;
} // namespace colors

// The face every picture of ours is lettered in (Debian: fonts-dejavu-core).
inline QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace skyfold::meteogram
