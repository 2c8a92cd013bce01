// Our own meteogram in the application's window: drawn for the forecast
// area, clear of every floating button, in portrait and landscape, at the
// scale the test runs at (ctest runs it at 1× and at QT_SCALE_FACTOR=2);
// drawn again for a new size without a request; and no crop offered for a
// picture without an advertising band.
#include "base/appstate.h"
#include "base/log.h"
#include "base/sourcechoice.h"
#include "home/homestate.h"
#include "home/mainmenu.h"
#include "picture/forecastview.h"
#include "uitest.h"

#include <QFile>
#include <QJsonValue>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;

namespace {

const QStringList buttonNames { "menuButton", "previousButton", "nextButton", "starButton",
    "removeAdsButton" };

// The application drawing from the fake service's point API.
struct PointApp : App
{
    PointApp(fake::FakeWeatherService &service, bool favourites, bool commandLine = true)
        : App(service, [&] {
            ShellOptions options;
            options.endpoints.pointsBase = service.baseUrl().toString();
            return options;
        }())
    {
        if (commandLine)
            shell->sourceChoice().setCommandLine(ForecastSource::Point);
        if (favourites) {
            QFile prefs(dir.filePath(QStringLiteral("skyfold.conf")));
            if (prefs.open(QIODevice::WriteOnly))
                prefs.write("[General]\nid=48\ncity=Гданьск (Польша)\nrow=346\ncol=210\n"
                            "adv=false\nfavorites=\"[48,47]\"\n");
        }
    }

    ForecastView &view() const { return *shell->home().forecastView(); }
    QQuickItem *area() const { return item(QStringLiteral("forecastArea")); }
    // The picture drawn for the forecast area as it is now, on screen.
    bool showsDrawingForArea() const
    {
        const QSize want(int(area()->width()), int(area()->height()));
        return view().look() == ForecastView::Look::Finished && view().pictureSize() == want
            && view().picture().devicePixelRatio() == window()->devicePixelRatio();
    }
};

} // namespace

class TestDrawnMeteogram : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;

    // Under each floating button on screen, the drawing shows nothing but
    // its background: the buttons' rectangles in the window, mapped into the
    // picture's own pixels.
    static void verifyClearOfButtons(const PointApp &app)
    {
        QQuickItem *picture = app.item(QStringLiteral("forecastPicture"));
        QVERIFY(picture);
        const QImage image = app.view().picture();
        const qreal ratio = image.devicePixelRatio();
        const QRectF shown = picture->mapRectToScene(picture->boundingRect());
        QCOMPARE(shown.size(), image.deviceIndependentSize());
        int checked = 0;
        for (const QString &name : buttonNames) {
            for (QQuickItem *button : visibleItems(app.window(), name)) {
                const QRectF over
                    = button->mapRectToScene(button->boundingRect()).intersected(shown);
                if (over.isEmpty())
                    continue;
                ++checked;
                const QRect pixels
                    = QRectF((over.topLeft() - shown.topLeft()) * ratio, over.size() * ratio)
                          .toAlignedRect()
                          .intersected(image.rect());
                for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                    for (int x = pixels.left(); x <= pixels.right(); ++x) {
                        QVERIFY2(image.pixel(x, y) == 0xFFFFFFFF,
                            qPrintable(QStringLiteral("%1 over ink at %2,%3 (device pixels)")
                                           .arg(name)
                                           .arg(x)
                                           .arg(y)));
                    }
                }
            }
        }
        QVERIFY(checked >= 2); // the star and the menu button at least
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        QVERIFY(service.listen() != 0);
    }

    void init() { service.reset(); }

    void drawnForTheArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("resized");
        QTest::addColumn<bool>("favourites");
        QTest::newRow("portrait, then landscape") << QSize(560, 860) << QSize(1280, 720) << false;
        QTest::newRow("landscape, then portrait, favourites")
            << QSize(1280, 720) << QSize(560, 860) << true;
    }

    // Drawn for the area's size at the window's scale and logged so; clear
    // of the buttons; drawn again once a resize has settled, from the
    // answer already had.
    void drawnForTheArea()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, resized);
        QFETCH(bool, favourites);
        PointApp app(service, favourites);
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QVERIFY(app.load(size));
        QTRY_VERIFY_WITH_TIMEOUT(app.showsDrawingForArea(), 15000);
        QCOMPARE(app.item(QStringLiteral("previousButton"))->isVisible(), favourites);
        const auto logged = [&] {
            const QSize area = app.view().pictureSize();
            return QStringLiteral("-> Image size: %1x%2").arg(area.width()).arg(area.height());
        };
        QTRY_VERIFY(lines.contains(logged()));
        verifyClearOfButtons(app);
        if (QTest::currentTestFailed())
            return;

        const qsizetype asked = service.requests(fake::Target::Points).size();
        const int started = app.shell->home().retrievalsStarted();
        const QSize before = app.view().pictureSize();
        lines.clear();
        app.window()->resize(resized);
        QTRY_VERIFY(app.area()->size().toSize() != before);
        QTRY_VERIFY_WITH_TIMEOUT(app.showsDrawingForArea(), 15000);
        QTRY_VERIFY(lines.contains(logged()));
        // Once for the settled size. (On a loaded machine a redraw for the
        // first canvas, whose buttons had just moved, may still come first.)
        QCOMPARE(lines.filter(logged()).size(), 1);
        QCOMPARE(service.requests(fake::Target::Points).size(), asked);
        QCOMPARE(app.shell->home().retrievalsStarted(), started);
        verifyClearOfButtons(app);
    }

    // A drawn picture has no band: no red button, the star where it goes
    // without one, no crop row in the menu. The settings document switches
    // to the point source and back: the service's picture has them all
    // again, and the stored choice never changed.
    void nothingToCrop()
    {
        PointApp app(service, false, false);
        QVERIFY(app.load());
        QTRY_VERIFY_WITH_TIMEOUT(app.view().look() == ForecastView::Look::Finished, 15000);
        QQuickItem *red = app.item(QStringLiteral("removeAdsButton"));
        QQuickItem *star = app.item(QStringLiteral("starButton"));
        const auto cropRow = [&] {
            const QList<MenuRow> rows = app.shell->home().menu()->rowList();
            return std::any_of(rows.begin(), rows.end(),
                [](const MenuRow &r) { return r.command == MainMenu::RemoveAds; });
        };
        const qreal starWithCrop = std::round(860 / 6.0 + 40);
        QVERIFY(red->isVisible());
        QCOMPARE(star->y(), starWithCrop);
        QVERIFY(cropRow());

        app.shell->sourceChoice().applySettingsValue(QJsonValue(QStringLiteral("point")));
        QTRY_VERIFY_WITH_TIMEOUT(app.showsDrawingForArea(), 15000);
        QVERIFY(!red->isVisible());
        QCOMPARE(star->y(), 45.0);
        QVERIFY(!cropRow());
        QCOMPARE(
            app.shell->home().menu()->rowList().first().text, QStringLiteral(" Выбрать город"));

        app.shell->sourceChoice().applySettingsValue(QJsonValue(QStringLiteral("picture")));
        QTRY_VERIFY(red->isVisible());
        QCOMPARE(star->y(), starWithCrop);
        QVERIFY(cropRow());
        QVERIFY(!app.state().adsRemoved());
    }
};

QTEST_MAIN(TestDrawnMeteogram)
#include "tst_drawnmeteogram.moc"
