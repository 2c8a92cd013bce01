// The window opens where it was: on its screen, within it, or back to the
// default size centred when that cannot be; the store is its own file.
#include "app/windowkeeper.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using skyfold::ScreenArea;
using skyfold::WindowKeeper;
using skyfold::WindowPlace;

using OptionalPlace = std::optional<WindowPlace>;
Q_DECLARE_METATYPE(OptionalPlace)
Q_DECLARE_METATYPE(WindowPlace)

namespace {
// The default size the placements below fall back to; centred on eDP-1's available area it gives x
// = 0 + (1920 − 560) / 2 = 680 and y = 32 + (1048 − 860) / 2 = 126, the "centred" place used by
// several rows.
const QSize defaultSize(560, 860);
// A stored geometry narrower or lower than this, as in the "too small" and "negative size" rows,
// is not restored and the default centred place is used instead.
const QSize minimumSize(200, 200);
// A laptop with a panel on top, and a monitor to its right.
const QList<ScreenArea> screens { { "eDP-1", QRect(0, 32, 1920, 1048) },
    { "HDMI-1", QRect(1920, 0, 2560, 1440) } };
} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        // Each row gives what the store held, or an empty optional when nothing was stored, and
        // the place placeWindow must return for it on the two screens above.
        QTest::addColumn<OptionalPlace>("stored");
        QTest::addColumn<WindowPlace>("expected");
        const WindowPlace centred { "eDP-1", QRect(680, 126, 560, 860), false };
        QTest::newRow("nothing stored") << OptionalPlace() << centred;
        QTest::newRow("as it was")
            << OptionalPlace(WindowPlace { "eDP-1", QRect(100, 80, 600, 700), false })
            << WindowPlace { "eDP-1", QRect(100, 80, 600, 700), false };
        QTest::newRow("second screen")
            << OptionalPlace(WindowPlace { "HDMI-1", QRect(2500, 100, 800, 900), false })
            << WindowPlace { "HDMI-1", QRect(2500, 100, 800, 900), false };
        QTest::newRow("maximised")
            << OptionalPlace(WindowPlace { "HDMI-1", QRect(2500, 100, 800, 900), true })
            << WindowPlace { "HDMI-1", QRect(2500, 100, 800, 900), true };
        // A stored screen name that no screen has falls back to the centred default on eDP-1, and
        // the stored maximised flag is dropped with it.
        QTest::newRow("screen gone")
            << OptionalPlace(WindowPlace { "DP-3", QRect(5000, 100, 800, 900), true }) << centred;
        QTest::newRow("too small")
            << OptionalPlace(WindowPlace { "eDP-1", QRect(100, 80, 20, 700), false }) << centred;
        QTest::newRow("negative size")
            << OptionalPlace(WindowPlace { "eDP-1", QRect(100, 80, -600, 700), false }) << centred;
        // The right edge 1700 + 600 = 2300 passes eDP-1's 1920, so x becomes 1920 − 600 = 1320;
        // the top −50 lies above the panel, so y becomes the available top 32; the size is kept.
        QTest::newRow("partly off, moved in")
            << OptionalPlace(WindowPlace { "eDP-1", QRect(1700, -50, 600, 700), false })
            << WindowPlace { "eDP-1", QRect(1320, 32, 600, 700), false };
        // HDMI-1 spans x 1920..4480 and y 0..1440, so x −4000 is raised to 1920 and y 9000 is
        // lowered to 1440 − 900 = 540.
        QTest::newRow("beyond the screen, moved in")
            << OptionalPlace(WindowPlace { "HDMI-1", QRect(-4000, 9000, 800, 900), false })
            << WindowPlace { "HDMI-1", QRect(1920, 540, 800, 900), false };
        // A stored size of 2560×1440 does not fit eDP-1's 1920×1048 area, so it is cut to that
        // area and placed at its top left.
        QTest::newRow("larger than its screen, shrunk")
            << OptionalPlace(WindowPlace { "eDP-1", QRect(0, 0, 2560, 1440), false })
            << WindowPlace { "eDP-1", QRect(0, 32, 1920, 1048), false };
    }

    void place()
    {
        QFETCH(OptionalPlace, stored);
        QFETCH(WindowPlace, expected);
        // Each field is compared on its own, so a failing row reports which of screen, geometry
        // and maximised differs.
        const WindowPlace got = skyfold::placeWindow(stored, screens, defaultSize, minimumSize);
        QCOMPARE(got.screen, expected.screen);
        QCOMPARE(got.geometry, expected.geometry);
        QCOMPARE(got.maximized, expected.maximized);
    }

    void defaultLargerThanScreen()
    {
        // The default height 860 exceeds the 600 available, so it is capped to 600 at y 0, and x
        // is (1024 − 560) / 2 = 232.
        const WindowPlace got = skyfold::placeWindow(
            std::nullopt, { { "small", QRect(0, 0, 1024, 600) } }, defaultSize, minimumSize);
        QCOMPARE(got.geometry, QRect(232, 0, 560, 600));
    }

    // The window manager's frame (openbox: 1 px borders, a 20 px title bar,
    // a 5 px handle) lies inside the available area too: on a 1366×768
    // screen the default window is as high as the room left by the frame,
    // its title bar on the screen.
    void placeWithFrame_data()
    {
        QTest::addColumn<OptionalPlace>("stored");
        QTest::addColumn<QRect>("expected");
        // With the 20 px title bar and the 5 px handle the room left is 768 − 25 = 743 high,
        // starting at y 20; the framed width 562 centres at x 402, so the client area starts one
        // border later, at 403.
        QTest::newRow("nothing stored") << OptionalPlace() << QRect(403, 20, 560, 743);
        QTest::newRow("title bar above the screen")
            << OptionalPlace(WindowPlace { "laptop", QRect(100, 0, 600, 700), false })
            << QRect(100, 20, 600, 700);
        // The handle would end at 100 + 700 + 5 = 805, beyond 768, so y becomes 768 − 5 − 700 =
        // 63.
        QTest::newRow("handle below the screen")
            << OptionalPlace(WindowPlace { "laptop", QRect(100, 100, 600, 700), false })
            << QRect(100, 63, 600, 700);
        // The right border would end at 800 + 566 + 1 = 1367, one pixel past the screen, so x
        // moves back by one to 799.
        QTest::newRow("border beyond the right")
            << OptionalPlace(WindowPlace { "laptop", QRect(800, 40, 566, 600), false })
            << QRect(799, 40, 566, 600);
        // Both dimensions shrink by the frame: width 1366 − 2 = 1364 at x 1 and height 768 − 25 =
        // 743 at y 20.
        QTest::newRow("as large as the screen")
            << OptionalPlace(WindowPlace { "laptop", QRect(0, 0, 1366, 768), false })
            << QRect(1, 20, 1364, 743);
    }

    void placeWithFrame()
    {
        QFETCH(OptionalPlace, stored);
        QFETCH(QRect, expected);
        const QMargins frame(1, 20, 1, 5);
        const WindowPlace got = skyfold::placeWindow(
            stored, { { "laptop", QRect(0, 0, 1366, 768) } }, defaultSize, minimumSize, frame);
        QCOMPARE(got.geometry, expected);
        // Besides the exact rectangle, the frame grown back around it must lie wholly inside the
        // screen; the failure message shows the framed rectangle.
        const QRect framed = got.geometry.marginsAdded(frame);
        QVERIFY2(QRect(0, 0, 1366, 768).contains(framed), qPrintable(QDebug::toString(framed)));
    }

    void store_data()
    {
        // Each row holds only the key lines; store() adds the section header in front of them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("whole")
            << "screen=HDMI-1\nx=10\ny=-20\nwidth=600\nheight=700\nmaximized=true\n"
            << true;
        QTest::newRow("absent") << "" << false;
        // The x value holds a letter O in place of a zero, so it is not a number and the whole
        // place is rejected.
        QTest::newRow("number damaged")
            << "screen=a\nx=1O\ny=0\nwidth=600\nheight=700\nmaximized=false\n"
            << false;
        QTest::newRow("key missing") << "screen=a\nx=10\ny=0\nheight=700\nmaximized=false\n"
                                     << false;
        QTest::newRow("state damaged")
            << "screen=a\nx=10\ny=0\nwidth=600\nheight=700\nmaximized=yes\n"
            << false;
        // Arbitrary bytes and an unbalanced section header must give no place rather than a partly
        // filled one.
        QTest::newRow("binary junk") << QString::fromLatin1("\x01\x02\xff[[[=\n") << false;
    }

    void store()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString file = dir.filePath("window.conf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Every row is written under a "[General]" section, so the rows differ only in their keys.
        f.write("[General]\n" + text.toLatin1());
        f.close();
        const OptionalPlace got = skyfold::readWindowPlace(file);
        QCOMPARE(got.has_value(), valid);
        // Only the "whole" row is valid, so this one expected place is its own; the y of −20 shows
        // that negative coordinates are read back as they are.
        if (valid)
            QCOMPARE(*got, (WindowPlace { "HDMI-1", QRect(10, -20, 600, 700), true }));
    }

    void storeRoundTrip()
    {
        QTemporaryDir dir;
        // The "skyfold" subdirectory does not exist in the fresh temporary directory, so the write
        // succeeds only if it creates it.
        const QString file = dir.filePath("skyfold/window.conf");
        const WindowPlace place { "eDP-1", QRect(-5, 40, 610, 720), false };
        QVERIFY(skyfold::writeWindowPlace(file, place));
        QCOMPARE(skyfold::readWindowPlace(file), OptionalPlace(place));
    }

    // The keeper follows a real window: a move is stored, a maximised window
    // keeps the normal geometry it returns to, and the next start uses both.
    void keeperFollowsTheWindow()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("skyfold/window.conf");
        // The moved geometry is taken relative to the primary screen's available area so that it
        // stays on a real screen, whatever the test machine has.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect moved(available.topLeft() + QPoint(30, 40), QSize(400, 500));
        {
            // The window and its keeper live in this block only, so both are gone before the
            // second keeper reads the file at the next "start".
            QWindow window;
            WindowKeeper keeper(file);
            // The temporary directory is empty, so nothing is stored and the requested 300×300
            // default is what comes back.
            const WindowPlace first = keeper.initialPlace(QSize(300, 300), minimumSize);
            QCOMPARE(first.geometry.size(), QSize(300, 300));
            window.setGeometry(first.geometry);
            keeper.attach(&window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The spy is made after show(), so a wait below is satisfied only by a save that
            // follows the geometry change made after it.
            QSignalSpy saved(&keeper, &WindowKeeper::saved);
            window.setGeometry(moved);
            QVERIFY(saved.wait());
            QCOMPARE(skyfold::readWindowPlace(file)->geometry, moved);

            // While maximised the window takes the whole available area, yet the stored geometry
            // must stay the earlier moved one, the normal geometry the window returns to.
            window.setWindowStates(Qt::WindowMaximized);
            window.setGeometry(available);
            QVERIFY(saved.wait());
            const OptionalPlace stored = skyfold::readWindowPlace(file);
            QVERIFY(stored->maximized);
            QCOMPARE(stored->geometry, moved);
        }
        QWindow again;
        WindowKeeper keeper(file);
        // The second keeper reads the file the first one wrote, so the initial place is the normal
        // geometry stored before maximising.
        const WindowPlace place = keeper.initialPlace(QSize(300, 300), minimumSize);
        QCOMPARE(place.geometry, moved);
        keeper.attach(&again);
        // Attaching applies the stored maximised state to the new window.
        QVERIFY(again.windowStates().testFlag(Qt::WindowMaximized));
    }

    // A change not yet written when the application ends is written then.
    void pendingChangeIsFlushed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("window.conf");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWindow window;
        WindowKeeper keeper(file);
        window.setGeometry(keeper.initialPlace(QSize(300, 300), minimumSize).geometry);
        keeper.attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(available.topLeft() + QPoint(7, 9), QSize(320, 330)));
        // Waiting until the window reports the new size makes sure the keeper has seen it before
        // flush is called.
        QTRY_COMPARE(window.geometry().size(), QSize(320, 330)); // the platform reports it later
        // flush writes the pending change at once instead of waiting for the saved signal, so the
        // file holds the new size right after it.
        keeper.flush();
        QCOMPARE(skyfold::readWindowPlace(file)->geometry.size(), QSize(320, 330));
    }

    // The six preference keys live elsewhere and are never touched.
    void ownFile() { QVERIFY(skyfold::defaultWindowPlaceFile().endsWith("skyfold/window.conf")); }
};

// Provides main and the application object that QWindow and QGuiApplication::primaryScreen need.
QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
