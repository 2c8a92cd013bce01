// The forecast area as a person meets it: looks, touch gestures, zoom.
#include "base/log.h"
#include "home/catalogue.h"
#include "home/homestate.h"
#include "picture/forecastview.h"
#include "uitest.h"

#include <QPointingDevice>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;
using fake::Mode;
using fake::Target;

class TestForecast : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;
    // Created in initTestCase and deleted in cleanupTestCase, so it is null before and after the
    // run. Every touch event in the tests is sent through this one device.
    QPointingDevice *touch = nullptr;

    // Reads the look through the shell each time it is called, so the QTRY macros can poll it as
    // the state changes.
    static ForecastView::Look look(App &app) { return app.shell->home().forecastView()->look(); }

    // The spinner while it exists.
    static QQuickItem *spinner(App &app)
    {
        // Stays null unless the repeater named "spinner" exists and has at least one delegate. A
        // null result is how pictureUnderItsMask tells that the spinner is gone rather than
        // hidden.
        QQuickItem *item = nullptr;
        QObject *repeater = app.item("spinner");
        if (repeater && repeater->property("count").toInt() > 0)
            QMetaObject::invokeMethod(
                repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, 0));
        return item;
    }

    // Polls for up to 10000 ms until the forecast view reaches Finished.
    void waitForPicture(App &app)
    {
        QTRY_COMPARE_WITH_TIMEOUT(look(app), ForecastView::Look::Finished, 10000);
    }

    // Two fingers moving down by `step` px a frame, as a touch screen
    // reports them, spreading apart a little so that the pinch scale
    // changes too.
    bool twoFingerSwipe(App &app, int step, int events, int spread = 2)
    {
        // Both fingers start 150 px above the viewer's centre and 120 px apart. Each move shifts
        // them by `step` vertically and `spread` outward. For step 40, 10 events and spread 2,
        // they travel 400 px down and end 160 px apart.
        QQuickItem *viewer = app.item("forecastViewer");
        QPoint a = centreOf(viewer) - QPoint(60, 150);
        QPoint b = centreOf(viewer) + QPoint(60, -150);
        // Both fingers are pressed in one event so the gesture starts with two points at once.
        QTest::touchEvent(app.window(), touch).press(0, a).press(1, b);
        for (int i = 0; i < events; ++i) {
            a += QPoint(-spread, step);
            b += QPoint(spread, step);
            // Waiting a frame before each move spaces the moves one frame apart. That makes the
            // speed per second depend on `step` and the frame rate. If a frame never comes, this
            // returns false before releasing.
            if (!waitForFrame(app.window()))
                return false;
            QTest::touchEvent(app.window(), touch).move(0, a).move(1, b);
        }
        QTest::touchEvent(app.window(), touch).release(0, a).release(1, b);
        return true;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        touch = QTest::createTouchDevice();
        QVERIFY(service.listen() != 0);
    }

    void cleanupTestCase()
    {
        delete touch; // the caller owns what createTouchDevice() makes
        touch = nullptr;
    }

    // Clears the fake service's modes and recorded requests, so nothing set by one test reaches
    // the next.
    void init() { service.reset(); }

    void pictureUnderItsMask()
    {
        App app(service);
        QVERIFY(app.load());
        QVERIFY(app.item("waitingLook")->isVisible());
        QVERIFY(spinner(app));
        QVERIFY(spinner(app)->property("running").toBool());
        waitForPicture(app);
        QVERIFY(!app.item("waitingLook")->isVisible());
        // Gone at once: a spinner left to fade out would redraw the window.
        QVERIFY(!spinner(app));
        QQuickItem *overlay = app.item("maskOverlay");
        QCOMPARE(overlay->property("maskAsset").toString(),
            QStringLiteral("assets/images/mgram_mask_540.png"));
        QCOMPARE(overlay->property("verticalAmendment").toDouble(), 5.5);
        // Polled rather than read once, because it may turn true after the look has reached
        // Finished.
        QTRY_VERIFY(overlay->property("maskReady").toBool());
        QVERIFY(app.item("forecastPicture")->isVisible());
    }

    // At 1:1 the picture and its mask sit on whole pixels in any window,
    // portrait or landscape, so no row is blended with the next.
    void pictureOnWholePixels_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("default") << QSize(560, 860);
        // Odd sizes leave an odd amount of spare room around a 540 px overlay. Halving 561 − 540
        // would give 10.5, which the whole-pixel check below would reject.
        QTest::newRow("odd sizes") << QSize(561, 861);
        QTest::newRow("landscape, odd quarter") << QSize(1278, 779);
    }

    void pictureOnWholePixels()
    {
        QFETCH(QSize, window);
        App app(service);
        QVERIFY(app.load(window));
        waitForPicture(app);
        QQuickItem *overlay = app.item("maskOverlay");
        // True only when v has no fractional part.
        const auto whole = [](qreal v) { return v == std::round(v); };
        QTRY_VERIFY(overlay->width() == 540 && overlay->height() == 660); // shown at 1:1
        // The overlay's origin mapped into the window's coordinates, where any half pixel would
        // show.
        const QPointF at = overlay->mapToScene(QPointF(0, 0));
        QVERIFY2(whole(at.x()) && whole(at.y()),
            qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
    }

    void swipes_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("spread");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("reload");
        // Over 1000 px/s at any frame rate above 25 fps, and under it at any
        // rate below 300 fps.
        QTest::newRow("fast down") << 40 << 2 << ">>> Swipe Down (Reload) <<<" << true;
        // At 25 fps, 40 px a frame is 1000 px/s. At 300 fps, 3 px a frame is 900 px/s, still under
        // 1000.
        QTest::newRow("slow down") << 3 << 2 << ">>> Swipe Down <<<" << false;
        QTest::newRow("up") << -30 << 2 << ">>> Swipe Down <<<" << false;
        // With spread 0 the fingers keep their distance, and the row expects no gesture line at
        // all.
        QTest::newRow("no scale change") << 40 << 0 << "" << false;
    }

    void swipes()
    {
        QFETCH(int, step);
        QFETCH(int, spread);
        QFETCH(QString, line);
        QFETCH(bool, reload);
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        // Taken after the picture is finished, so the comparison below counts only a retrieval the
        // swipe itself starts.
        const int retrievals = app.shell->home().retrievalsStarted();
        QStringList lines;
        // Keeps only lines starting with ">>>", the gesture lines. It collects for as long as
        // `tap` lives.
        LogTap tap([&](const QString &l) {
            if (l.startsWith(">>>"))
                lines << l;
        });
        QVERIFY(twoFingerSwipe(app, step, 10, spread));
        // Polled because the line may be logged after the release. It expects exactly one line, or
        // none for an empty `line`.
        QTRY_COMPARE(lines, line.isEmpty() ? QStringList {} : QStringList { line });
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals + (reload ? 1 : 0));
    }

    void oneFingerOnlyPans()
    {
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        const int retrievals = app.shell->home().retrievalsStarted();
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QPoint p = centreOf(app.item("forecastViewer"));
        QTest::touchEvent(app.window(), touch).press(0, p);
        // Ten moves of 40 px, the same per-frame step as the fast two-finger row, yet one finger
        // must produce no gesture line.
        for (int i = 0; i < 10; ++i) {
            p += QPoint(0, 40);
            QVERIFY(waitForFrame(app.window()));
            QTest::touchEvent(app.window(), touch).move(0, p);
        }
        QTest::touchEvent(app.window(), touch).release(0, p);
        // One more frame after the release lets anything reacting to it run before the checks.
        QVERIFY(waitForFrame(app.window()));
        QVERIFY(lines.filter(">>>").isEmpty());
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals);
    }

    // A double tap (or a double click) shows or hides the legend beside the
    // forecast, where there is one; it never zooms nor reloads.
    void doubleTapTogglesTheLegend_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("legend");
        QTest::newRow("landscape") << QSize(860, 560) << true;
        QTest::newRow("portrait") << QSize(560, 860) << false;
    }

    void doubleTapTogglesTheLegend()
    {
        QFETCH(QSize, size);
        QFETCH(bool, legend);
        App app(service);
        QVERIFY(app.load(size));
        waitForPicture(app);
        QQuickItem *viewer = app.item("forecastViewer");
        QQuickItem *panel = app.item("legendPanel");
        QTRY_COMPARE(panel->isVisible(), legend);
        const int retrievals = app.shell->home().retrievalsStarted();
        // The two press–release pairs are sent with no wait between them, so they fall within one
        // double tap.
        const auto doubleTap = [&] {
            const QPoint at = centreOf(viewer);
            for (int i = 0; i < 2; ++i) {
                QTest::touchEvent(app.window(), touch).press(0, at);
                QTest::touchEvent(app.window(), touch).release(0, at);
            }
        };
        doubleTap();
        // In portrait the panel is already hidden, so the toggle itself is shown by the landscape
        // row.
        QTRY_VERIFY(!panel->isVisible());
        // With the legend hidden, the viewer takes the full width of the main column.
        QTRY_COMPARE(viewer->width(), app.item("mainColumn")->width());
        QTest::mouseDClick(app.window(), Qt::LeftButton, {}, centreOf(viewer));
        QTRY_COMPARE(panel->isVisible(), legend);
        QVERIFY(waitForFrame(app.window()));
        // Checked after one more frame, so a zoom started by the taps would already show.
        QCOMPARE(viewer->property("zoom").toReal(), 1.0);
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals);
    }

    // One finger sideways across the unzoomed forecast goes to the previous
    // (left) or next (right) favourite, as the side buttons do; zoomed in,
    // the same finger pans.
    void oneFingerSwipeWalksTheFavourites()
    {
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        app.state().setFavorites({ 1, 2, 3 });
        const qint64 first = app.state().cityId();
        QQuickItem *viewer = app.item("forecastViewer");
        // Starts dx/2 left of centre and moves dx/8 a frame eight times. For 240, it starts 120 px
        // left, steps 30 px and ends 120 px right.
        const auto swipe = [&](int dx) {
            QPoint p = centreOf(viewer) - QPoint(dx / 2, 0);
            QTest::touchEvent(app.window(), touch).press(0, p);
            for (int i = 0; i < 8; ++i) {
                p += QPoint(dx / 8, 0);
                QVERIFY(waitForFrame(app.window()));
                QTest::touchEvent(app.window(), touch).move(0, p);
            }
            QTest::touchEvent(app.window(), touch).release(0, p);
        };
        swipe(240);
        QTRY_VERIFY(app.state().cityId() != first);
        const qint64 next = app.state().cityId();
        // Stepping with the catalogue's own previous and next calls lands on `first` and `next`.
        // The swipe therefore took the same step.
        app.shell->home().catalogue()->showPreviousFavorite();
        QCOMPARE(app.state().cityId(), first);
        app.shell->home().catalogue()->showNextFavorite();
        QCOMPARE(app.state().cityId(), next); // the same step as the button's
        swipe(-240);
        QTRY_COMPARE(app.state().cityId(), first);

        // Zoomed in, the finger pans and the city stays.
        waitForPicture(app);
        const QPoint p = centreOf(viewer);
        // Ctrl with an angle delta of 480 upward, sent straight to the window, as in
        // ctrlWheelZooms.
        QWheelEvent wheel(p, app.window()->mapToGlobal(p), QPoint(), QPoint(0, 480), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app.window(), &wheel);
        QTRY_VERIFY(viewer->property("zoom").toReal() > 1.5);
        swipe(240);
        QVERIFY(waitForFrame(app.window()));
        QCOMPARE(app.state().cityId(), first);
    }

    // A pinch zooms (at most 5 times); any rebuild brings it back to none.
    void rebuildResetsZoom()
    {
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        QQuickItem *viewer = app.item("forecastViewer");
        // The fingers start 40 px apart and each moves 12 px outward for 20 frames. They end 520
        // px apart, thirteen times the start, so the zoom must be capped to stay at or below 5.
        QPoint a = centreOf(viewer) - QPoint(20, 0);
        QPoint b = centreOf(viewer) + QPoint(20, 0);
        QTest::touchEvent(app.window(), touch).press(0, a).press(1, b);
        for (int i = 0; i < 20; ++i) {
            a -= QPoint(12, 0);
            b += QPoint(12, 0);
            QVERIFY(waitForFrame(app.window()));
            QTest::touchEvent(app.window(), touch).move(0, a).move(1, b);
        }
        QTest::touchEvent(app.window(), touch).release(0, a).release(1, b);
        QTRY_VERIFY(viewer->property("zoom").toReal() > 2.0);
        QVERIFY(viewer->property("zoom").toReal() <= 5.0);
        // Clicking the star is the rebuild this test uses to bring the zoom back to 1.
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(app.item("starButton")));
        QTRY_COMPARE(viewer->property("zoom").toReal(), 1.0);
    }

    void ctrlWheelZooms()
    {
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        QQuickItem *viewer = app.item("forecastViewer");
        const QPoint p = centreOf(viewer);
        QWheelEvent wheel(p, app.window()->mapToGlobal(p), QPoint(), QPoint(0, 480), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app.window(), &wheel);
        QTRY_VERIFY(viewer->property("zoom").toReal() > 1.5);
    }

    void earlierResultsStayWhileReloading()
    {
        App app(service);
        QVERIFY(app.load());
        waitForPicture(app);
        const QString shown = app.shell->home().forecastView()->pictureSource();
        // In Hang mode the picture request gets no answer, so the new retrieval stays pending.
        service.setMode(Target::Picture, Mode::Hang);
        // Counted before reloading, so the check below sees exactly one new picture request.
        const auto asked = service.requests(Target::Picture).size();
        app.shell->home().reload();
        // The new retrieval waits for its picture.
        QTRY_COMPARE(service.requests(Target::Picture).size(), asked + 1);
        // While the new retrieval waits, the earlier Finished look and its picture source stay on
        // screen.
        QCOMPARE(look(app), ForecastView::Look::Finished);
        QCOMPARE(app.shell->home().forecastView()->pictureSource(), shown);

        // After an error the mark stays until the next retrieval finishes.
        service.setMode(Target::Picture, Mode::Garbage);
        app.shell->home().reload();
        QTRY_COMPARE(look(app), ForecastView::Look::Error);
        QVERIFY(app.item("errorMark")->isVisible());
        service.setMode(Target::Picture, Mode::Hang);
        const auto askedAgain = service.requests(Target::Picture).size();
        app.shell->home().reload();
        QTRY_COMPARE(service.requests(Target::Picture).size(), askedAgain + 1);
        // A pending retrieval leaves the Error look in place until it finishes.
        QCOMPARE(look(app), ForecastView::Look::Error);
        // With Ok mode the last reload finishes, and the test ends on the Finished look.
        service.setMode(Target::Picture, Mode::Ok);
        app.shell->home().reload();
        waitForPicture(app);
    }
};

// QTEST_MAIN creates the application and runs every private slot in order. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestForecast)
#include "tst_forecast.moc"
