/*
 * Maps forecast source names to values and back through one table, and decides which source
 * applies: the command line over the settings document over the build value. Under auto, retrieval
 * gets point until fallBackToMetno sets a flag that nothing clears. applySettingsValue checks the
 * document's member, stores it, and emits changed only when current() actually moves.
 * setCommandLine stores its value without any signal.
 */
#include "base/sourcechoice.h"

#include "base/buildsettings.h"
#include "base/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace skyfold {

namespace {
// Both lookups walk this one table, so an entry added here becomes both parseable and nameable.
constexpr std::pair<ForecastSource, const char *> sourceNames[] = {
    { ForecastSource::Picture, "picture" },
    { ForecastSource::Point, "point" },
    { ForecastSource::Metno, "metno" },
    { ForecastSource::Auto, "auto" },
};
} // namespace

std::optional<ForecastSource> forecastSourceFromName(QStringView name)
{
    for (const auto &[source, text] : sourceNames) {
        // Exact, case-sensitive match: "Auto" or " auto" gives no source.
        if (name == QLatin1String(text))
            return source;
    }
    return std::nullopt;
}

QString forecastSourceName(ForecastSource source)
{
    for (const auto &[s, text] : sourceNames) {
        if (s == source)
            return QLatin1String(text);
    }
    // Empty for a value outside the table.
    return {};
}

ForecastSource builtForecastSource()
{
    // An empty or unknown build name falls back to picture.
    return forecastSourceFromName(QString::fromLatin1(build::forecastSource))
        .value_or(ForecastSource::Picture);
}

SourceChoice::SourceChoice(
    ForecastSource built, std::optional<ForecastSource> commandLine, QObject *parent)
    : QObject(parent)
    , m_built(built)
    , m_commandLine(commandLine)
{ }

ForecastSource SourceChoice::current() const
{
    // Example: command line unset, settings Metno, build Picture gives Metno; a command line of
    // Point gives Point whatever the settings hold.
    return m_commandLine.value_or(m_settings.value_or(m_built));
}

ForecastSource SourceChoice::effective() const
{
    const ForecastSource chosen = current();
    if (chosen != ForecastSource::Auto)
        return chosen;
    // The flag only matters when the chosen source is auto.
    return m_fellBack ? ForecastSource::Metno : ForecastSource::Point;
}

void SourceChoice::fallBackToMetno()
{
    // A no-op outside auto. The flag outlives later source changes, so leaving auto and coming
    // back to it still gives metno.
    if (current() != ForecastSource::Auto || m_fellBack)
        return;
    m_fellBack = true;
    debugPrintEx(QStringLiteral("-> New source: metno"));
}

namespace {
// The value as the document wrote it, for the warning line.
QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits print the double without loss, e.g. 1.5 as "1.5".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    // Only an array or an object can reach this point, since undefined never comes here.
    const QJsonDocument document
        = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
} // namespace

void SourceChoice::applySettingsValue(const QJsonValue &value)
{
    // An absent member leaves any earlier settings value in place.
    if (value.isUndefined())
        return;
    const std::optional<ForecastSource> named
        = value.isString() ? forecastSourceFromName(value.toString()) : std::nullopt;
    if (!named) {
        debugPrintEx(
            QStringLiteral("-> WARNING: Ignoring an unknown forecast source: ") + jsonText(value));
        return;
    }
    const ForecastSource before = current();
    m_settings = named;
    // The value is stored even when the command line outranks it; then current() is unchanged and
    // no signal fires.
    if (current() == before)
        return;
    debugPrintEx(QStringLiteral("-> New source: ") + forecastSourceName(current()));
    emit changed();
}

} // namespace skyfold
