#pragma once

#include "app/windowplacement.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QWindow;

namespace skyfold {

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
