#pragma once

#include "meteogram/meteogramsheet.h"

// The series of each of the seven panels, on their scales.
namespace skyfold::meteogram::paint {

// Paints what the panel shows inside its plot, and its scales.
void paintPanel(Sheet &sheet, DrawnPanel &panel);

} // namespace skyfold::meteogram::paint
