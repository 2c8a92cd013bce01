#pragma once

#include "base/clock.h"
#include "base/endpoints.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace skyfold {

class AppState;
class HttpClient;
class HttpError;
class ImageEx;

// What a retrieval works on: the parts of its owner, the home page. A
// retrieval outlives neither: it stops at its next step once the owner is
// gone.
struct RetrievalContext
{
    QPointer<QObject> owner;
    Endpoints endpoints;
    AppState &state;
    HttpClient &http;
    ImageEx &image;
    Clock clock;

    // Throws HttpCancelled once the owner has gone.
    void ensureOwner() const;
};

// Logs a request that failed as every retrieval step does; its reason.
QString loggedRequestFailure(const HttpError &error);

} // namespace skyfold
