#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <optional>

class QWindow;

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
// preferences. nullopt when it is absent or any value is damaged.
std::optional<WindowPlace> readWindowPlace(const QString &file);
bool writeWindowPlace(const QString &file, const WindowPlace &place);
QString defaultWindowPlaceFile();

// Places the window as it was before it is first shown, and stores its
// place again shortly after every move, resize or (un)maximising.
class WindowKeeper : public QObject
{
    Q_OBJECT
public:
    explicit WindowKeeper(QString file = defaultWindowPlaceFile(), QObject *parent = nullptr);
    ~WindowKeeper() override;

    // Where the window opens, from the store and the screens there are now.
    WindowPlace initialPlace(QSize defaultSize, QSize minimumSize);
    // Maximises the window if it was, and follows it from now on.
    void attach(QWindow *window);
    // Writes the window's place now; the entry point calls it before the
    // window goes.
    void flush();

signals:
    void saved();

private:
    void changed();
    void save();

    QWindow *m_window = nullptr;
    QString m_file;
    WindowPlace m_place;
    QTimer m_timer;
};

} // namespace skyfold
