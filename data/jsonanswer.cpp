/*
 * Parses a body as JSON and returns its top-level object, or a failure naming the parse error or
 * the wrong top-level kind.
 */
#include "data/jsonanswer.h"

#include <QJsonDocument>

namespace skyfold {

Result<QJsonObject> jsonObject(QByteArrayView body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not JSON: %1").arg(error.errorString()));
    // A valid array at the top level fails here.
    if (!doc.isObject())
        return failure(QStringLiteral("not a JSON object"));
    return doc.object();
}

} // namespace skyfold
