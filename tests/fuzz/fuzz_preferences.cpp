// libFuzzer target: any bytes as the preferences file must load without a
// crash, and what the load took must survive a save and a second load, with
// nothing left over to warn about.
// Build and run: see tests/fuzz/README.md.

#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/preferences.h"
#include "tests/fuzz/fuzzapp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Values
{
    qint64 id;
    QString city, row, col;
    bool adv;
    QList<qint64> favorites;
    bool operator==(const Values &) const = default;
};

Values valuesOf(const skyfold::AppState &state)
{
    return { state.cityId(), state.cityName(), state.cityRow(), state.cityCol(), state.adsRemoved(),
        state.favorites() };
}

void load(skyfold::Preferences &prefs)
{
    prefs._loadPreferences();
    while (!prefs.loadFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    skyfold::test::fuzzApplication();
    static QTemporaryDir dir;
    static int round = 0;

    // A new name each time: Qt keeps a parsed copy of every settings file.
    const QString path = dir.filePath(QStringLiteral("p%1.conf").arg(++round));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            __builtin_trap();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    skyfold::AppState state(skyfold::defaultEndpoints());
    Values first;
    {
        skyfold::Preferences prefs(state, path);
        load(prefs);
        first = valuesOf(state);
        bool written = false;
        QObject::connect(
            &prefs, &skyfold::Preferences::saved, [&written](bool) { written = true; });
        prefs._savePreferences();
        while (!written)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    skyfold::AppState again(skyfold::defaultEndpoints());
    QStringList warnings;
    {
        skyfold::LogTap tap([&warnings](const QString &line) {
            if (line.startsWith(QLatin1String("-> WARNING: ")))
                warnings << line;
        });
        skyfold::Preferences prefs(again, path);
        load(prefs);
    }
    if (!(valuesOf(again) == first) || !warnings.isEmpty())
        __builtin_trap();
    QFile::remove(path);
    return 0;
}
