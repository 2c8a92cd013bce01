#pragma once

#include "base/endpoints.h"
#include "base/sourcechoice.h"

#include <QString>
#include <QStringList>

namespace skyfold {

struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString message; // help or version text, or the one-line error
    Endpoints endpoints;
    // The fake weather service inside the process, with its test data.
    bool demo = false;
    // An option that changes the run makes an instance of its own beside a
    // running one instead of bringing that one to the front.
    bool separateInstance = false;
    std::optional<ForecastSource> source; // --source, stronger than any other choice
};

// Parses the arguments (the program name first) over the given defaults.
CommandLine parseCommandLine(const QStringList &arguments, const Endpoints &defaults);

} // namespace skyfold
