#include "app/windowkeeper.h"

#include "app/frameextents.h"
#include "base/log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace skyfold {

namespace {
// Stores once a move or resize has settled.
constexpr int saveDelayMs = 500;
} // namespace

WindowKeeper::WindowKeeper(QString file, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(saveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowKeeper::save);
}

WindowKeeper::~WindowKeeper()
{
    flush();
}

namespace {
// The screens' areas without panels and docks (the window manager's work
// area), the primary screen first.
QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << ScreenArea { primary->name(), primary->availableGeometry() };
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            screens << ScreenArea { screen->name(), screen->availableGeometry() };
    return screens;
}
} // namespace

WindowPlace WindowKeeper::initialPlace(QSize defaultSize, QSize minimumSize)
{
    m_defaultSize = defaultSize;
    m_minimumSize = minimumSize;
    m_place = placeWindow(readWindowPlace(m_file), screenAreas(), defaultSize, minimumSize);
    return m_place;
}

void WindowKeeper::attach(QWindow *window)
{
    m_window = window;
    if (m_place.maximized)
        m_window->setWindowStates(Qt::WindowMaximized);
    requestFrameExtents(*m_window);
    m_window->installEventFilter(this);
    connect(m_window, &QWindow::xChanged, this, &WindowKeeper::changed);
    connect(m_window, &QWindow::yChanged, this, &WindowKeeper::changed);
    connect(m_window, &QWindow::widthChanged, this, &WindowKeeper::changed);
    connect(m_window, &QWindow::heightChanged, this, &WindowKeeper::changed);
    connect(m_window, &QWindow::windowStateChanged, this, &WindowKeeper::changed);
    connect(m_window, &QObject::destroyed, this, [this] {
        m_timer.stop();
        m_window = nullptr;
    });
}

bool WindowKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // A show comes before the window is mapped, an expose after it: the
    // frame is known at the one or the other.
    if (watched == m_window && !m_frameFitted
        && (event->type() == QEvent::Show || event->type() == QEvent::Expose))
        fitFrame();
    return QObject::eventFilter(watched, event);
}

void WindowKeeper::fitFrame()
{
    const QMargins frame = m_window->frameMargins();
    // Not known yet, or there is none (no window manager); or nothing was
    // placed.
    if (frame.isNull() || m_defaultSize.isEmpty())
        return;
    m_frameFitted = true;
    if (m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The window stays where it was put (by the store, the default or
    // Qt's -qwindowgeometry), moved or shrunk only as far as its frame asks.
    const QScreen *screen = m_window->screen();
    const WindowPlace current { screen ? screen->name() : m_place.screen, m_window->geometry(),
        false };
    const WindowPlace place
        = placeWindow(current, screenAreas(), m_defaultSize, m_minimumSize, frame);
    if (place.geometry != m_window->geometry())
        m_window->setGeometry(place.geometry);
}

void WindowKeeper::changed()
{
    // Judged when the changes have settled: a window manager that maximises
    // may report the new size before the new state.
    if (m_window && m_window->isVisible())
        m_timer.start();
}

void WindowKeeper::flush()
{
    m_timer.stop();
    save();
}

void WindowKeeper::save()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // A minimised or full-screen window keeps the place it will return to;
    // a maximised one the normal geometry it will return to.
    if (states & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    m_place.maximized = states.testFlag(Qt::WindowMaximized);
    if (!m_place.maximized)
        m_place.geometry = m_window->geometry();
    if (const QScreen *screen = m_window->screen())
        m_place.screen = screen->name();
    if (!writeWindowPlace(m_file, m_place))
        debugPrintEx(QStringLiteral("-> WARNING: cannot store the window's place in ") + m_file);
    emit saved();
}

} // namespace skyfold
