#pragma once

#include "app/forecastsource.h"
#include "app/settings.h"

#include <QString>
#include <QStringList>

namespace skyfold {

struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString message; // help or version text, or the one-line error
    Endpoints endpoints;
    std::optional<ForecastSource> source; // --source, stronger than any other choice
};

// Parses the arguments (the program name first) over the given defaults.
CommandLine parseCommandLine(const QStringList &arguments, const Endpoints &defaults);

} // namespace skyfold
