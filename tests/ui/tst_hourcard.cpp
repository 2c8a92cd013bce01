// The hour card of our drawn meteogram as a person meets it: the pointer
// over the drawing, the keys, the zoom, and what a screen reader is told.
#include "base/sourcechoice.h"
#include "home/homestate.h"
#include "picture/forecastview.h"
#include "uitest.h"

#include <QAccessible>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;

namespace {

struct Card
{
    QQuickItem *card;
    QQuickItem *line;

    bool shown() const { return card->isVisible() && line->isVisible(); }
    QString text() const { return card->property("text").toString(); }
    qreal lineX() const { return line->mapToScene(QPointF(line->width() / 2, 0)).x(); }
    QRectF cardRect() const
    {
        return card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    }
};

} // namespace

class TestHourCard : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;

    std::unique_ptr<App> pointApp(ForecastSource source = ForecastSource::Point)
    {
        ShellOptions options;
        options.endpoints.pointsBase = service.baseUrl().toString();
        auto app = std::make_unique<App>(service, options);
        app->shell->sourceChoice().setCommandLine(source);
        return app;
    }

    // Loaded, with every rebuild of start-up done, so that no new picture
    // hides the card in the middle of a test.
    static bool settled(App &app)
    {
        if (!app.load())
            return false;
        const ForecastView *view = app.shell->home().forecastView();
        return QTest::qWaitFor([&] { return view->look() == ForecastView::Look::Finished; }, 10000)
            && QTest::qWaitFor([&] { return app.state().remoteSettings().has_value(); })
            && QQuickTest::qWaitForPolish(app.window());
    }

    // Where hour i lies in the window, half way down the plots.
    static QPoint hourPoint(App &app, int hour)
    {
        const ForecastView *view = app.shell->home().forecastView();
        QQuickItem *overlay = app.item("maskOverlay");
        const qreal scale = overlay->width() / view->pictureSize().width();
        return overlay->mapToScene(
                          QPointF(view->hourX(hour), view->hourArea().center().y()) * scale)
            .toPoint();
    }

    static void verifyBeside(const Card &c)
    {
        const QRectF rect = c.cardRect();
        QVERIFY2(rect.right() < c.lineX() || rect.left() > c.lineX(),
            qPrintable(QStringLiteral("card %1..%2, line %3")
                           .arg(rect.left())
                           .arg(rect.right())
                           .arg(c.lineX())));
        QVERIFY(rect.left() >= 0 && rect.right() <= c.card->window()->width());
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        QVERIFY(service.listen() != 0);
    }

    // The pointer over an hour shows its line and card, beside the line on
    // whichever side has room; beside the plots, or off the drawing, none.
    void hover()
    {
        auto app = pointApp();
        QVERIFY(settled(*app));
        const ForecastView *view = app->shell->home().forecastView();
        QVERIFY(view->hourCount() >= 48);
        const Card c { app->item("hourCard"), app->item("hourLine") };
        QVERIFY(!c.shown());
        for (const int hour : { 0, 3, view->hourCount() / 2, view->hourCount() - 1 }) {
            const QPoint at = hourPoint(*app, hour);
            QTest::mouseMove(app->window(), at);
            QTRY_VERIFY(c.shown());
            QCOMPARE(c.text(), view->hourCard(hour));
            QVERIFY(qAbs(c.lineX() - at.x()) <= 1);
            verifyBeside(c);
        }
        // Left of the plots (the axis' numbers) and back, then off the window.
        QQuickItem *overlay = app->item("maskOverlay");
        QTest::mouseMove(app->window(),
            overlay->mapToScene(QPointF(view->hourArea().left() / 2, view->hourArea().center().y()))
                .toPoint());
        QTRY_VERIFY(!c.shown());
        QTest::mouseMove(app->window(), hourPoint(*app, 5));
        QTRY_VERIFY(c.shown());
        QTest::mouseMove(app->window(), QPoint(-20, -20));
        QTRY_VERIFY(!c.shown());
    }

    // The keys step through the hours from the hour now; the card then
    // holds the focus, so that a screen reader reads it, and Escape gives
    // the focus back.
    void keys()
    {
        auto app = pointApp();
        QVERIFY(settled(*app));
        const ForecastView *view = app->shell->home().forecastView();
        const Card c { app->item("hourCard"), app->item("hourLine") };
        QQuickWindow *w = app->window();
        const int last = view->hourCount() - 1;
        const auto shows = [&](int hour) {
            return c.shown() && c.text() == view->hourCard(hour)
                && qAbs(c.lineX() - hourPoint(*app, hour).x()) <= 1;
        };
        QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY(shows(view->currentHour()));
        QVERIFY(c.card->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Home);
        QTRY_VERIFY(shows(0));
        QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier); // stays at the first
        QTRY_VERIFY(shows(0));
        QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY(shows(1));
        QTest::keyClick(w, Qt::Key_PageDown);
        QTRY_VERIFY(shows(7));
        QTest::keyClick(w, Qt::Key_PageUp);
        QTRY_VERIFY(shows(1));
        QTest::keyClick(w, Qt::Key_End);
        QTRY_VERIFY(shows(last));
        verifyBeside(c);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!c.shown());
        QVERIFY(!c.card->hasActiveFocus());
        // Plain Left and Right are still the favourites': no card.
        QTest::keyClick(w, Qt::Key_Right);
        QVERIFY(waitForFrame(w));
        QVERIFY(!c.shown());
    }

    // Zoomed in, the view pans along with the hour the keys choose, and the
    // card stays with the line.
    void followsTheZoom()
    {
        auto app = pointApp();
        QVERIFY(settled(*app));
        const ForecastView *view = app->shell->home().forecastView();
        const Card c { app->item("hourCard"), app->item("hourLine") };
        QQuickItem *viewer = app->item("forecastViewer");
        QQuickWindow *w = app->window();
        const QPoint centre = centreOf(viewer);
        QWheelEvent wheel(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, 1200), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        const qreal zoom = viewer->property("zoom").toReal();
        QVERIFY(zoom > 3);
        const QRectF shown
            = viewer->mapRectToScene(QRectF(0, 0, viewer->width(), viewer->height()));
        for (const int key : { Qt::Key_Home, Qt::Key_End, Qt::Key_Home }) {
            QTest::keyClick(w, Qt::Key(key));
            const int hour = key == Qt::Key_Home ? 0 : view->hourCount() - 1;
            QTRY_VERIFY(c.shown() && c.text() == view->hourCard(hour));
            QVERIFY(shown.contains(QPointF(c.lineX(), shown.center().y())));
            QVERIFY(qAbs(c.lineX() - hourPoint(*app, hour).x()) <= 1);
            verifyBeside(c);
        }
        QCOMPARE(viewer->property("zoom").toReal(), zoom);
        // A pointer over the zoomed drawing picks the hour under it.
        const int middle = view->hourAt(view->hourX(0) + 2 * (view->hourX(1) - view->hourX(0)));
        QTest::mouseMove(w, hourPoint(*app, middle));
        QTRY_VERIFY(c.text() == view->hourCard(middle));
    }

    // What a screen reader is told of the picture: a summary of what is
    // drawn, none for the service's own picture, which has neither card.
    void description_data()
    {
        QTest::addColumn<bool>("drawn");
        QTest::newRow("point") << true;
        QTest::newRow("picture") << false;
    }
    void description()
    {
        QFETCH(bool, drawn);
        auto app = pointApp(drawn ? ForecastSource::Point : ForecastSource::Picture);
        QVERIFY(settled(*app));
        const ForecastView *view = app->shell->home().forecastView();
        QAccessibleInterface *picture
            = QAccessible::queryAccessibleInterface(app->item("forecastPicture"));
        QVERIFY(picture);
        QCOMPARE(picture->text(QAccessible::Description), view->summary());
        QCOMPARE(!view->summary().isEmpty(), drawn);
        QCOMPARE(view->hourCount() > 0, drawn);
        QQuickItem *card = app->item("hourCard");
        QTest::keyClick(app->window(), Qt::Key_Right, Qt::ShiftModifier);
        if (drawn) {
            QTRY_VERIFY(card->isVisible());
            QAccessibleInterface *told = QAccessible::queryAccessibleInterface(card);
            QCOMPARE(told->role(), QAccessible::ToolTip);
            QCOMPARE(told->text(QAccessible::Name), view->hourCard(view->currentHour()));
            QVERIFY(told->state().focused);
        } else {
            QTest::mouseMove(app->window(), centreOf(app->item("maskOverlay")));
            QVERIFY(waitForFrame(app->window()));
            QVERIFY(!card->isVisible());
        }
    }
};

QTEST_MAIN(TestHourCard)
#include "tst_hourcard.moc"
