#pragma once

#include "base/result.h"

#include <QByteArrayView>
#include <QJsonObject>

namespace skyfold {

// The JSON object a body holds; "not JSON: …" or "not a JSON object" else.
Result<QJsonObject> jsonObject(QByteArrayView body);

} // namespace skyfold
