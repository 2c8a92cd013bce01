#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "data/grid.h"

// Local time of a place in the catalogue: its time zone and the hours of
// daylight, for the hour labels and the night shading of a meteogram.
namespace skyfold {

// The zone of a catalogue place: by the country suffix of its name ("(РФ)",
// "(РБ)", "(Польша)", "(Литва)", "(Латвия)", "(Эстония)"; the Kaliningrad
// region is the part of "(РФ)" west of 23° E), otherwise the zone of the
// nearest of those capitals or Kaliningrad.
QTimeZone zoneForPlace(const QString &cityName, GeoPoint location);

struct SunTimes
{
    enum class Kind { Normal, PolarDay, PolarNight };
    Kind kind = Kind::Normal;
    // In the zone asked for; both invalid unless kind is Normal.
    QDateTime sunrise;
    QDateTime sunset;
};

// Sunrise and sunset (the sun's upper limb on the horizon, refraction
// included) at the place on the local date.
SunTimes sunTimes(GeoPoint location, QDate localDate, const QTimeZone &zone);

} // namespace skyfold
