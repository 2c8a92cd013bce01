#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

class QJsonValue;

namespace skyfold {

// Where the forecast comes from: the service's meteogram picture, our own
// drawing of the point API's hourly series or of MET Norway's, or auto: the
// point API, and MET Norway from the first time the point API fails for want
// of access or data.
enum class ForecastSource { Picture, Point, Metno, Auto };

// "picture", "point", "metno" or "auto"; anything else is no source.
std::optional<ForecastSource> forecastSourceFromName(QStringView name);
QString forecastSourceName(ForecastSource source);
// The build setting; picture when the build names no known source.
ForecastSource builtForecastSource();

// The source in effect, strongest first: the command line, the remote
// settings document, the build setting.
class SourceChoice : public QObject
{
    Q_OBJECT

public:
    explicit SourceChoice(ForecastSource built = builtForecastSource(),
        std::optional<ForecastSource> commandLine = std::nullopt, QObject *parent = nullptr);

    ForecastSource current() const;
    // The source a retrieval asks: auto resolved to point, or to metno once
    // it has fallen back.
    ForecastSource effective() const;
    // Under auto, from now on until the application ends: metno. Logged once.
    void fallBackToMetno();
    void setCommandLine(std::optional<ForecastSource> source) { m_commandLine = source; }

    // The settings document's "source" member (undefined when absent). A
    // value that names no source is logged and ignored; a change of the
    // source in effect is logged and announced with changed().
    void applySettingsValue(const QJsonValue &value);

signals:
    void changed();

private:
    ForecastSource m_built;
    std::optional<ForecastSource> m_commandLine;
    std::optional<ForecastSource> m_settings;
    bool m_fellBack = false;
};

} // namespace skyfold
