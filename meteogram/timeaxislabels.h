#pragma once

#include "meteogram/meteogramsheet.h"

// The labels under the plots: the six-hourly local hours, and the dates.
namespace skyfold::meteogram::paint {

// Hours every six local hours and the local days ("чт 17.12"), as many as
// fit apart; midnights get a longer tick.
void paintTimeAxis(Sheet &sheet);

} // namespace skyfold::meteogram::paint
