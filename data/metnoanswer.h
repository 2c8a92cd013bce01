#pragma once

#include "base/result.h"
#include "data/hourlyforecast.h"

#include <QByteArrayView>
#include <QString>

// MET Norway's Locationforecast 2.0 ("complete"), read into the series our
// meteogram draws for the point API, so that both sources draw alike.
namespace skyfold::metno {

// The hourly steps drawn, counted from the first one; the 6-hourly tail
// after them is left out rather than made into hours.
inline constexpr int maxHours = 60;

// The credit the terms ask for, as the header and docs/sources.md give it.
inline QString credit()
{
    return QStringLiteral("Данные: MET Norway");
}
inline QString licence()
{
    return QStringLiteral("CC BY 4.0");
}

// The point API's code of the precipitation kind (hourly::PrecipitationKind),
// read from the words of a symbol code ("lightsleetshowers_day").
int precipitationKind(QStringView symbolCode);

// The answer's hourly steps as series: instant values at their time, those of
// next_1_hours at the end of their hour (as the point API stamps an hour's
// precipitation). Percent covers become fractions, sea-level pressure Pa. A
// missing member or a null is a gap, and so is a value outside its possible
// range (counted as the point API's are); an answer that is not the expected
// GeoJSON, or whose first step is outside 2000..2100, is a failure with its
// reason.
Result<hourly::Forecast> parseForecast(QByteArrayView body);

} // namespace skyfold::metno
