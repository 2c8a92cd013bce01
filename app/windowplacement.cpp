#include "app/windowplacement.h"

#include "base/log.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>

namespace skyfold {

namespace {
constexpr int saveDelayMs = 500;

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
    if (!stored || stored->geometry.width() < minimumSize.width()
        || stored->geometry.height() < minimumSize.height())
        return fallback();
    const auto screen = std::find_if(screens.begin(), screens.end(),
        [&](const ScreenArea &s) { return s.name == stored->screen; });
    if (screen == screens.end() || screen->available.isEmpty())
        return fallback();
    const QRect area = screen->available;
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

WindowPlace WindowKeeper::initialPlace(QSize defaultSize, QSize minimumSize)
{
    QList<ScreenArea> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << ScreenArea { primary->name(), primary->availableGeometry() };
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            screens << ScreenArea { screen->name(), screen->availableGeometry() };
    m_place = placeWindow(readWindowPlace(m_file), screens, defaultSize, minimumSize);
    return m_place;
}

void WindowKeeper::attach(QWindow *window)
{
    m_window = window;
    if (m_place.maximized)
        m_window->setWindowStates(Qt::WindowMaximized);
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
