// Saves the whole X screen as a PNG: the end-to-end tests and the README's
// pictures look at real windows under Xvfb with it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: skyfold-screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fputs("skyfold-screenshot: cannot grab or save the screen\n", stderr);
        return 1;
    }
    return 0;
}
