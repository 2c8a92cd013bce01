#pragma once

#include <QString>
#include <QUrl>

namespace skyfold {

// The outside addresses in effect for one run: the build settings, with the
// weather service base, the point API base and the settings document address
// overridable from the command line so that the application can run against
// a local service. Built once at start and handed to whoever needs it.
struct Endpoints
{
    QString serviceBase; // scheme and host, no trailing slash
    QUrl remoteSettingsUrl; // data endpoint + application id + ".json"
    QString pointsBase; // the point API: scheme and host, no trailing slash
    QString metnoBase; // MET Norway's Locationforecast: scheme, host and path, no trailing slash

    QString servicePageTemplate() const;
    QUrl storePage() const; // app store catalogue page
    QUrl webVersionMenu() const; // https, site root without slash
    QUrl downloadPageMenu() const; // https, "/skyfold"
    QString webVersionAbout() const; // https, "/"
    QString downloadPageAbout() const; // https, "/skyfold/"
    QString contactEmail() const;
    QString siteName() const;
    // What MET Norway's terms ask each request to carry: the application,
    // its version and a contact.
    static QByteArray metnoUserAgent();
};

Endpoints defaultEndpoints();

} // namespace skyfold
