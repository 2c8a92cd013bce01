#pragma once

#include <QString>

namespace skyfold {

// One city of the catalogue: the grid cell of its meteogram.
struct City
{
    qint64 id = 0;
    QString name;
    QString row;
    QString col;

    bool operator==(const City &) const = default;
};

} // namespace skyfold
