// Saves the whole X screen as a PNG: the end-to-end tests and the README's
// pictures look at real windows under Xvfb with it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // An optional WIDTHxHEIGHT keeps the top-left part: a window placed at
    // the origin of a screen without a window manager.
    QSize size(-1, -1);
    if (argc == 3) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
    }
    if ((argc != 2 && argc != 3) || (argc == 3 && size.isEmpty())) {
        std::fputs("usage: skyfold-screenshot OUTPUT.png [WIDTHxHEIGHT]\n", stderr);
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen
        || !screen->grabWindow(0, 0, 0, size.width(), size.height())
                .save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fputs("skyfold-screenshot: cannot grab or save the screen\n", stderr);
        return 1;
    }
    return 0;
}
