#include "app/windowplacement.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace skyfold {

namespace {
QRect centred(QSize size, const QRect &area)
{
    QRect rect(QPoint(0, 0), size.boundedTo(area.size()));
    rect.moveCenter(area.center());
    return rect;
}
} // namespace

WindowPlace placeWindow(const std::optional<WindowPlace> &stored, const QList<ScreenArea> &screens,
    QSize defaultSize, QSize minimumSize, QMargins frame)
{
    if (screens.isEmpty())
        return { QString(), QRect(QPoint(0, 0), defaultSize), false };
    // The room for the window inside its frame.
    const auto inside
        = [&](const ScreenArea &screen) { return screen.available.marginsRemoved(frame); };
    const auto fallback = [&] {
        const ScreenArea &primary = screens.first();
        return WindowPlace { primary.name, centred(defaultSize, inside(primary)), false };
    };
    if (!stored || stored->geometry.width() < minimumSize.width()
        || stored->geometry.height() < minimumSize.height())
        return fallback();
    const auto screen = std::find_if(screens.begin(), screens.end(),
        [&](const ScreenArea &s) { return s.name == stored->screen; });
    if (screen == screens.end() || inside(*screen).isEmpty())
        return fallback();
    const QRect area = inside(*screen);
    QRect rect(stored->geometry.topLeft(), stored->geometry.size().boundedTo(area.size()));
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
    const QSettings settings(file, QSettings::IniFormat);
    int values[4];
    const char *keys[] = { "x", "y", "width", "height" };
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
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("screen"), place.screen);
    settings.setValue(QStringLiteral("x"), place.geometry.x());
    settings.setValue(QStringLiteral("y"), place.geometry.y());
    settings.setValue(QStringLiteral("width"), place.geometry.width());
    settings.setValue(QStringLiteral("height"), place.geometry.height());
    settings.setValue(QStringLiteral("maximized"), place.maximized);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace skyfold
