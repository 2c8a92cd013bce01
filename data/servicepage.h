#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace skyfold {

// The reading of the weather service's page, apart from the network so that
// any bytes can be tried on it.

// Pages larger than this are refused before they are read: the real page is
// about 30 KB.
inline constexpr qint64 maxServicePageBytes = 4 * 1024 * 1024;

// The charset parameter of a Content-Type header; ISO-8859-1 when absent.
QByteArray declaredCharset(const QString &contentType);

// The body as text in its declared character set. A label the decoder does
// not know is read as ISO-8859-1, as browsers do, in which every byte is
// valid; nothing when the bytes are not valid in a known set.
std::optional<QString> decodeServicePage(const QByteArray &body, const QString &contentType);

// The digits of `name="..."` in a page that opens with the script tag.
QString meteoJSVar(const QString &body, const QString &name);

// What the service page tells: the model run it announces (UM_SYYYY,
// UM_SMM, UM_SDD, UM_SST run together; missing parts are empty).
struct ServicePage
{
    QString runStamp;
};

// The page read from the bytes of a 200 answer; fails when the body is not
// valid text in its character set.
Result<ServicePage> parseServicePage(const QByteArray &body, const QString &contentType);

} // namespace skyfold
