#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

// Colours, strokes and panel captions of the meteogram: the fake service and
// our own drawing paint with them, the masks and the legend explain them, so
// they are defined once.
namespace skyfold::meteogram {

// The panels top to bottom.
enum class Panel {
    Temperature,
    Precipitation,
    Pressure,
    WindSpeed,
    WindDirection,
    CloudBaseVisibility,
    CloudCoverFog,
};

inline constexpr int panelCount = 7;
inline constexpr std::array<Panel, panelCount> allPanels = {
    Panel::Temperature,
    Panel::Precipitation,
    Panel::Pressure,
    Panel::WindSpeed,
    Panel::WindDirection,
    Panel::CloudBaseVisibility,
    Panel::CloudCoverFog,
};

// The panel's Russian name as the masks and our drawing write it over the
// panel and the legend repeats it, so that a reader can match them.
inline QString caption(Panel panel)
{
    switch (panel) {
    case Panel::Temperature:
        return QStringLiteral("Температура");
    case Panel::Precipitation:
        return QStringLiteral("Осадки");
    case Panel::Pressure:
        return QStringLiteral("Давление");
    case Panel::WindSpeed:
        return QStringLiteral("Ветер");
    case Panel::WindDirection:
        return QStringLiteral("Направление ветра");
    case Panel::CloudBaseVisibility:
        return QStringLiteral("Высота облаков, видимость");
    case Panel::CloudCoverFog:
        return QStringLiteral("Облачность и туман");
    }
    return {};
}

// What a meteogram marks: lines, areas, bars, dots and shades, each in its
// own style.
enum class Mark {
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
    // Marks only our own drawing of the point forecast shows.
    TemperatureRange, // band between the hour's lowest and highest air temperature
    FeelsLike,
    GroundTemperature, // whisker from the ground's lowest to its highest temperature
    Sleet,
    PrecipitationMax, // drawn in the colour of the kind at precipitationMaxOpacity
    PrecipitationMin, // a line of the background across the bar
    PrecipitationProbability,
    PrecipitationTrace, // an amount too small for a pixel of bar: a ring
    Storm,
    Lightning, // a storm with frequent flashes
    CloudBase01, // base of clouds covering more than 0.1 okta ... 7.9 oktas
    CloudBase25,
    CloudBase45,
    CloudBase65,
    CloudBase79,
    CloudTop,
    CloudHigh,
    CloudMid,
    CloudLow,
    CloudVeryLow,
    CloudTotal,
    Humidity, // relative, on the fog's percent scale
};

struct MarkStyle
{
    QRgb color;
    Qt::PenStyle pen;
    qreal width;
};

constexpr MarkStyle markStyle(Mark m)
{
    switch (m) {
    case Mark::Temperature:
        return { 0xFFE53935, Qt::SolidLine, 2.0 };
    case Mark::DewPoint:
        return { 0xFF1E88E5, Qt::DashLine, 1.5 };
    case Mark::Frost:
        return { 0xFFD6EAF8, Qt::NoPen, 0 };
    case Mark::Rain:
        return { 0xFF1976D2, Qt::NoPen, 0 };
    case Mark::Snow:
        return { 0xFF9575CD, Qt::NoPen, 0 };
    case Mark::Pressure:
        return { 0xFF2E7D32, Qt::SolidLine, 2.0 };
    case Mark::WindMean:
        return { 0xFF3949AB, Qt::SolidLine, 2.0 };
    case Mark::WindGust:
        return { 0xFFFB8C00, Qt::DashLine, 1.5 };
    case Mark::WindDirection:
        return { 0xFF00897B, Qt::NoPen, 0 };
    case Mark::CloudBase:
        return { 0xFF6D4C41, Qt::SolidLine, 1.5 };
    case Mark::Visibility:
        return { 0xFF43A047, Qt::SolidLine, 2.0 };
    case Mark::Cloud:
        return { 0xFF546E7A, Qt::NoPen, 0 };
    case Mark::Fog:
        return { 0xFFF9A825, Qt::NoPen, 0 };
    case Mark::Night:
        return { 0xFFECEFF4, Qt::NoPen, 0 };
    case Mark::TemperatureRange:
        return { 0x38E53935, Qt::NoPen, 0 };
    case Mark::FeelsLike:
        return { 0xFF8E24AA, Qt::SolidLine, 1.25 };
    case Mark::GroundTemperature:
        return { 0xFFA1887F, Qt::SolidLine, 1.0 };
    case Mark::Sleet:
        return { 0xFF26A69A, Qt::NoPen, 0 };
    case Mark::PrecipitationMax:
        return { 0xFF1976D2, Qt::SolidLine, 1.0 };
    case Mark::PrecipitationMin:
        return { 0xFFFFFFFF, Qt::SolidLine, 1.0 };
    case Mark::PrecipitationProbability:
        return { 0xFF37474F, Qt::SolidLine, 1.0 };
    case Mark::PrecipitationTrace:
        return { 0xFF1976D2, Qt::SolidLine, 1.0 };
    case Mark::Storm:
        return { 0xFFFFB300, Qt::NoPen, 0 };
    case Mark::Lightning:
        return { 0xFFD32F2F, Qt::NoPen, 0 };
    case Mark::CloudBase01:
        return { 0xFFFFFFFF, Qt::NoPen, 0 };
    case Mark::CloudBase25:
        return { 0xFFC8CED2, Qt::NoPen, 0 };
    case Mark::CloudBase45:
        return { 0xFF8F999F, Qt::NoPen, 0 };
    case Mark::CloudBase65:
        return { 0xFF535C61, Qt::NoPen, 0 };
    case Mark::CloudBase79:
        return { 0xFF000000, Qt::NoPen, 0 };
    case Mark::CloudTop:
        return { 0xFFC62828, Qt::NoPen, 0 };
    case Mark::CloudHigh:
        return { 0x5590CAF9, Qt::NoPen, 0 };
    case Mark::CloudMid:
        return { 0x5590A4AE, Qt::NoPen, 0 };
    case Mark::CloudLow:
        return { 0x55607D8B, Qt::NoPen, 0 };
    case Mark::CloudVeryLow:
        return { 0x55455A64, Qt::NoPen, 0 };
    case Mark::CloudTotal:
        return { 0xFF263238, Qt::SolidLine, 1.5 };
    case Mark::Humidity:
        return { 0xFF00ACC1, Qt::DotLine, 1.5 };
    }
    return { 0xFF000000, Qt::SolidLine, 1.0 };
}

namespace colors {
inline constexpr QRgb background = 0xFFFFFFFF;
inline constexpr QRgb frame = 0xFF90A4AE;
inline constexpr QRgb grid = 0xFFE3E7EA;
inline constexpr QRgb gridMidnight = 0xFFB0BEC5;
inline constexpr QRgb axisText = 0xFF37474F;
// Outline of the light cloud-base dots and the storm markers.
inline constexpr QRgb markerOutline = 0xFF546E7A;
} // namespace colors

// The largest precipitation around is a stem over the mean's bar, in the
// colour of its kind at this opacity.
inline constexpr qreal precipitationMaxOpacity = 0.6;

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
