#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace skyfold {

// Where the window was: the screen by name, the normal (not maximised)
// geometry, and whether it was maximised.
struct WindowPlace
{
    QString screen;
    QRect geometry;
    bool maximized = false;
    friend bool operator==(const WindowPlace &, const WindowPlace &) = default;
};

struct ScreenArea
{
    QString name;
    QRect available; // without panels and docks
};

// Where to open the window. Back to the default size centred on the first
// (primary) screen when nothing is stored, the stored screen is gone or the
// stored size is smaller than minimum; a stored window larger than its
// screen is shrunk, one partly off it moved in.
WindowPlace placeWindow(const std::optional<WindowPlace> &stored, const QList<ScreenArea> &screens,
    QSize defaultSize, QSize minimumSize);

// The window's own store (~/.config/skyfold/window.conf), apart from the
// preferences. nullopt when it is absent, is not a regular file of at most
// 64 KiB (logged) or any value is damaged.
std::optional<WindowPlace> readWindowPlace(const QString &file);
bool writeWindowPlace(const QString &file, const WindowPlace &place);
QString defaultWindowPlaceFile();

} // namespace skyfold
