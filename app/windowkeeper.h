#pragma once

#include "app/windowplacement.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QWindow;

namespace skyfold {

// Places the window as it was before it is first shown, with its frame
// inside the work area, and stores its place again shortly after every
// move, resize or (un)maximising.
class WindowKeeper : public QObject
{
    Q_OBJECT
public:
    explicit WindowKeeper(QString file = defaultWindowPlaceFile(), QObject *parent = nullptr);
    ~WindowKeeper() override;

    // Where the window opens, from the store and the screens there are now;
    // its frame is not known yet.
    WindowPlace initialPlace(QSize defaultSize, QSize minimumSize);
    // Maximises the window if it was, and follows it from now on. Asks the
    // window manager for the frame at once, and places the window again
    // with it, before it is shown or as soon as the frame is known.
    void attach(QWindow *window);
    // Writes the window's place now; the entry point calls it before the
    // window goes.
    void flush();

signals:
    void saved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();
    void save();
    void fitFrame();

    QWindow *m_window = nullptr;
    QString m_file;
    QSize m_defaultSize;
    QSize m_minimumSize;
    WindowPlace m_place;
    // Placed once with its frame; the user places it after that.
    bool m_frameFitted = false;
    QTimer m_timer;
};

} // namespace skyfold
