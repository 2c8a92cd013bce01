/*
 * Reads the cities catalogue from JSON text: parseCityCatalogue rejects syntax errors and
 * non-object documents, then cityCatalogueOf takes the "cities" array and turns each item into a
 * CatalogueEntry. A field is kept only when it has its JSON type, so a partly damaged item still
 * appears in the list, and city() yields a City only when all four are present. Each item also
 * gets a text form for debug lines.
 */
#include "base/citycatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace skyfold {

namespace {

const QString keyCities = QStringLiteral("cities");
const QString keyId = QStringLiteral("id");
const QString keyName = QStringLiteral("name");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // An integral number prints without a fraction, as 339 rather than 339.0; others take
        // QString::number's default double format.
        if (const auto integer = jsonInteger(value))
            return QString::number(*integer);
        return QString::number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined values both print as the word null.
    return QStringLiteral("null");
}

QString entryText(const QJsonObject &entry)
{
    QStringList parts;
    const QStringList first { keyId, keyName, keyRow, keyCol };
    // The four known keys come first in fixed order, then every other key in QJsonObject's
    // iteration order.
    for (const QString &key : first) {
        if (entry.contains(key))
            parts.append(key + QStringLiteral(": ") + valueText(entry.value(key)));
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!first.contains(it.key()))
            parts.append(it.key() + QStringLiteral(": ") + valueText(it.value()));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// An item that is not an object reads as the empty one: no field at all.
CatalogueEntry entryOf(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // A field of the wrong type, such as "id": "1" or "row": 339, stays empty rather than being
    // converted.
    return CatalogueEntry { jsonInteger(object.value(keyId)), text(object.value(keyName)),
        text(object.value(keyRow)), text(object.value(keyCol)), entryText(object) };
}

} // namespace

std::optional<City> CatalogueEntry::city() const
{
    // One missing field, such as no "col", discards the whole city.
    if (!id || !name || !row || !col)
        return std::nullopt;
    return City { *id, *name, *row, *col };
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() falls back to its argument for fractions and for numbers
    // beyond 64 bits: two different fallbacks reveal that.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    // 7 yields 7 twice and is kept; 2.5 yields 0 and 1 and is rejected.
    return a == b ? std::optional(a) : std::nullopt;
}

CityCatalogue cityCatalogueOf(const QJsonObject &document)
{
    const QJsonValue cities = document.value(keyCities);
    // A missing or non-array "cities" gives no entries list at all, which differs from an empty
    // list.
    if (!cities.isArray())
        return {};
    QList<CatalogueEntry> entries;
    const QJsonArray list = cities.toArray();
    entries.reserve(list.size());
    for (const QJsonValue &value : list)
        entries.append(entryOf(value));
    return CityCatalogue { std::move(entries) };
}

Result<CityCatalogue> parseCityCatalogue(const QByteArray &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // The reason carries Qt's error text and the byte offset where parsing stopped.
    if (error.error != QJsonParseError::NoError) {
        return failure(
            error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset));
    }
    // Valid JSON whose top level is an array or a scalar is rejected too.
    if (!document.isObject())
        return failure(QStringLiteral("not an object"));
    return cityCatalogueOf(document.object());
}

} // namespace skyfold
