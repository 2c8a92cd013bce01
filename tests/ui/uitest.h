#pragma once

// Shared pieces of the UI tests: the application's own wiring against the
// fake weather service on 127.0.0.1, and look-ups of named items.
#include "app/shell.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "tools/fakeservice/fakeservice.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace skyfold::test {

// Every item of the window's visual tree, popups' content included (their
// items are not QObject children of the page that declares them).
inline void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectItems(child, name, out);
}

inline QList<QQuickItem *> itemsNamed(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> out;
    QQuickItem *root = window->contentItem();
    while (root->parentItem())
        root = root->parentItem();
    collectItems(root, name, out);
    return out;
}

inline QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    const QList<QQuickItem *> items = itemsNamed(window, name);
    return items.isEmpty() ? nullptr : items.first();
}

// The items with the given objectName that are visible on screen.
inline QList<QQuickItem *> visibleItems(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *item : itemsNamed(window, name))
        if (item->isVisible())
            out << item;
    return out;
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Waits for the window's next frame: what a click or a key queued before it
// has run by then, so a test can tell that nothing more follows.
inline bool waitForFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait();
}

// One run of the application: its own preference file, the fake service.
class App
{
public:
    explicit App(fake::FakeWeatherService &service, ShellOptions options = {})
    {
        options.endpoints.serviceBase = service.baseUrl().toString();
        options.endpoints.remoteSettingsUrl = service.settingsUrl();
        if (options.preferencesFile.isEmpty())
            options.preferencesFile = dir.filePath(QStringLiteral("skyfold.conf"));
        shell = std::make_unique<Shell>(options);
        engine = std::make_unique<QQmlApplicationEngine>();
    }

    ~App()
    {
        engine.reset(); // views go before the objects they bind to
        shell.reset();
    }

    bool load(QSize size = QSize(560, 860))
    {
        if (!shell->load(*engine))
            return false;
        window()->resize(size);
        return QTest::qWaitForWindowExposed(window());
    }

    QQuickWindow *window() const { return shell->window(); }
    QQuickItem *item(const QString &name) const { return findItem(window(), name); }
    // Popups (dialogs, the menu) are not items.
    QObject *popup(const QString &name) const { return window()->findChild<QObject *>(name); }
    bool isOpen(const QString &name) const
    {
        QObject *p = popup(name);
        return p && p->property("opened").toBool();
    }
    bool isShown(const QString &name) const
    {
        QObject *p = popup(name);
        return p && p->property("visible").toBool();
    }
    AppState &state() const { return shell->state(); }

    QTemporaryDir dir;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
};

} // namespace skyfold::test
