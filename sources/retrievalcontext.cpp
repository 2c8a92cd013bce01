/*
 * Holds the owner check run after each await, and the HttpError overload of the shared failure
 * logging.
 */
#include "sources/retrievalcontext.h"

#include "base/http.h"

namespace skyfold {

void RetrievalContext::ensureOwner() const
{
    if (!owner)
        throw HttpCancelled();
}

QString loggedRequestFailure(const HttpError &error)
{
    return loggedRequestFailure(QString::fromUtf8(error.what()));
}

} // namespace skyfold
