#pragma once

#include "meteogram/meteogramsheet.h"

// The header over the panels: the place, the run and the details.
namespace skyfold::meteogram::paint {

// The place's name, the run (or another source's credit and update), then
// as many details as fit: the cell, the coordinates, the sun, the zone.
void paintHeader(Sheet &sheet);

} // namespace skyfold::meteogram::paint
