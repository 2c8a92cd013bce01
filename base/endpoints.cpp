/*
 * Derives the application's outside addresses: defaultEndpoints copies the overridable bases from
 * the build settings, and the accessors build page addresses either from those fields or straight
 * from fixed build values.
 */
#include "base/endpoints.h"

#include "base/buildsettings.h"

namespace skyfold {

QString Endpoints::servicePageTemplate() const
{
    // The %ntype%, %row%, %col% and %lang% placeholders stay in the text for the caller to
    // replace; the path opens with a slash because serviceBase ends without one.
    return serviceBase
        + QStringLiteral(
            "/um/php/meteorogram_map_um.php?ntype=%ntype%&row=%row%&col=%col%&lang=%lang%");
}

QUrl Endpoints::storePage() const
{
    return QUrl(QStringLiteral("https://%1/catalog/app/%2")
                    .arg(QLatin1String(build::storeHost), QLatin1String(build::appId)));
}

QUrl Endpoints::webVersionMenu() const
{
    return QUrl(QStringLiteral("https://") + QLatin1String(build::webHost));
}

QUrl Endpoints::downloadPageMenu() const
{
    return QUrl(QStringLiteral("https://%1/skyfold").arg(QLatin1String(build::downloadHost)));
}

QString Endpoints::webVersionAbout() const
{
    return QStringLiteral("https://%1/").arg(QLatin1String(build::webHost));
}

QString Endpoints::downloadPageAbout() const
{
    return QStringLiteral("https://%1/skyfold/").arg(QLatin1String(build::downloadHost));
}

QString Endpoints::contactEmail() const
{
    return QLatin1String(build::contactEmail);
}

QString Endpoints::siteName() const
{
    return QString::fromUtf8(build::siteName);
}

QByteArray Endpoints::metnoUserAgent()
{
    // Uses only build values, hence static: "skyfold/", the version, one space, then the contact.
    return QByteArrayLiteral("skyfold/") + build::version + ' ' + build::metnoContact;
}

Endpoints defaultEndpoints()
{
    Endpoints e;
    e.serviceBase = QLatin1String(build::serviceBase);
    e.pointsBase = QLatin1String(build::pointsBase);
    e.metnoBase = QLatin1String(build::metnoBase);
    // Joined with no separator, so the data endpoint has to end where the application id begins.
    e.remoteSettingsUrl = QUrl(
        QLatin1String(build::dataEndpoint) + QLatin1String(build::appId) + QStringLiteral(".json"));
    return e;
}

} // namespace skyfold
