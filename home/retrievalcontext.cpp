/*
 * Shared helpers for retrievals: the owner check that turns a vanished owner into HttpCancelled,
 * and logging of HTTP failures.
 */
#include "home/retrievalcontext.h"

#include "base/http.h"
#include "base/log.h"

namespace skyfold {

void RetrievalContext::ensureOwner() const
{
    if (!owner)
        throw HttpCancelled();
}

QString loggedRequestFailure(const HttpError &error)
{
    QString reason = QString::fromUtf8(error.what());
    debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + reason);
    return reason;
}

} // namespace skyfold
