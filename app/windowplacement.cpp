/*
 * Turns the window's stored place into a small settings text and back, and fits a stored place to
 * the screens there are now. readWindowPlace gives nothing unless every value parses, so
 * placeWindow then falls back to the default size, centred on the first screen. A stored place is
 * kept only on a screen whose name still exists, shrunk to that screen's work area and moved
 * inside it.
 */
#include "app/windowplacement.h"

#include "base/log.h"
#include "base/safefile.h"
#include "base/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace skyfold {

namespace {
// Six short lines.
constexpr qint64 maxFileBytes = 64 * 1024;

// The size is first bounded by the area, so a default of 1200x900 in a 1024x768 area becomes
// exactly 1024x768 and fills it.
QRect centred(QSize size, const QRect &area)
{
    QRect rect(QPoint(0, 0), size.boundedTo(area.size()));
    rect.moveCenter(area.center());
    return rect;
}
} // namespace

WindowPlace placeWindow(const std::optional<WindowPlace> &stored, const QList<ScreenArea> &screens,
    QSize defaultSize, QSize minimumSize)
{
    if (screens.isEmpty())
        return { QString(), QRect(QPoint(0, 0), defaultSize), false };
    const auto fallback = [&] {
        const ScreenArea &primary = screens.first();
        return WindowPlace { primary.name, centred(defaultSize, primary.available), false };
    };
    // A stored rectangle smaller than the minimum in either dimension is discarded rather than
    // grown.
    if (!stored || stored->geometry.width() < minimumSize.width()
        || stored->geometry.height() < minimumSize.height())
        return fallback();
    const auto screen = std::find_if(screens.begin(), screens.end(),
        [&](const ScreenArea &s) { return s.name == stored->screen; });
    if (screen == screens.end() || screen->available.isEmpty())
        return fallback();
    const QRect area = screen->available;
    QRect rect(stored->geometry.topLeft(), stored->geometry.size().boundedTo(area.size()));
    // Since the width is already bounded by the area, the upper bound is never below the lower
    // one, as std::clamp requires; with an area 1920 wide from 0 and a width of 800, a left edge
    // of 1500 becomes 1120.
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() + 1 - rect.height()));
    return { screen->name, rect, stored->maximized };
}

QString defaultWindowPlaceFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("skyfold/window.conf"));
}

std::optional<WindowPlace> readWindowPlace(const QString &file)
{
    const FileRead read = readRegularFile(file, maxFileBytes, FileLinks::Follow);
    // Only a refused read is logged; other outcomes that are not Read return nothing quietly.
    if (read.outcome == FileRead::Outcome::Refused) {
        debugPrintEx(QStringLiteral("-> WARNING: the window's place in %1 is not read (%2)")
                         .arg(file, read.why));
    }
    if (read.outcome != FileRead::Outcome::Read)
        return std::nullopt;
    const QVariantMap settings = settingsFromText(read.bytes).values;
    int values[4];
    const char *keys[] = { "x", "y", "width", "height" };
    // Any missing or non-numeric value drops the whole stored place.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = settings.value(QLatin1String(keys[i])).toString().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QString maximized = settings.value(QStringLiteral("maximized")).toString();
    if (maximized != QLatin1String("true") && maximized != QLatin1String("false"))
        return std::nullopt;
    return WindowPlace { settings.value(QStringLiteral("screen")).toString(),
        QRect(values[0], values[1], values[2], values[3]), maximized == QLatin1String("true") };
}

bool writeWindowPlace(const QString &file, const WindowPlace &place)
{
    const std::optional<QByteArray> text = settingsText(
        { { QStringLiteral("screen"), place.screen }, { QStringLiteral("x"), place.geometry.x() },
            { QStringLiteral("y"), place.geometry.y() },
            { QStringLiteral("width"), place.geometry.width() },
            { QStringLiteral("height"), place.geometry.height() },
            { QStringLiteral("maximized"), place.maximized } });
    // The directory is created first; false when the text cannot be built, the directory cannot be
    // made or the write fails.
    return text && QDir().mkpath(QFileInfo(file).absolutePath())
        && writeFileAtomically(file, *text, FileLinks::Follow);
}

} // namespace skyfold
