#pragma once

#include "base/city.h"
#include "base/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace skyfold {

// One item of the catalogue's list as it was read: each field that has its
// JSON type ("id" an integer, the others text).
struct CatalogueEntry
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> row;
    std::optional<QString> col;
    // The item's text form for debug lines, every member it has included:
    // {id: 1, name: Калининград (РФ), row: 339, col: 241}
    QString text;

    // The city, when all four fields are there: only such an entry can be
    // shown or chosen.
    std::optional<City> city() const;

    bool operator==(const CatalogueEntry &) const = default;
};

// The cities catalogue, read once when it arrives.
struct CityCatalogue
{
    // Every item of the list in its order; nothing when the document's
    // "cities" is not a list.
    std::optional<QList<CatalogueEntry>> entries;

    bool operator==(const CityCatalogue &) const = default;
};

// An integer JSON number (no fraction, within 64 bits), else nothing.
std::optional<qint64> jsonInteger(const QJsonValue &value);

// The catalogue a JSON object holds.
CityCatalogue cityCatalogueOf(const QJsonObject &document);
// The catalogue in the asset's text; fails when the text is not a JSON
// object, with the reason.
Result<CityCatalogue> parseCityCatalogue(const QByteArray &text);

} // namespace skyfold
