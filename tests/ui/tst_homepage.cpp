#include "base/log.h"
#include "base/startup.h"
#include "home/catalogue.h"
#include "home/citychooser.h"
#include "home/homestate.h"
#include "home/mainmenu.h"
#include "picture/forecastview.h"
#include "tests/fakeappinfo.h"
#include "uitest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickStyle>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;

namespace {

// Every QML file the engine reads, in order.
class ReadFiles : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile)
            files << url.fileName();
        return url;
    }
    QStringList files;
};

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        QVERIFY(service.listen() != 0);
    }

    void init() { service.reset(); }

    void startsHiddenAndTitled()
    {
        App app(service);
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QVERIFY(app.shell->load(*app.engine));
        QQuickWindow *window = app.window();
        QCOMPARE(window->title(), QStringLiteral("Прогноз погоды"));
        // The home page's start of life released the hold exactly once.
        QVERIFY(app.shell->startup().launchScreenReleased());
        QVERIFY(window->isVisible());
        QCOMPARE(app.shell->startup().loadsStarted(), 1);
        QQuickItem *title = app.item("titleText");
        QCOMPARE(title->property("text").toString(),
            QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)"));
        QVERIFY(lines.contains(QStringLiteral("-> Screen size: Size(560.0, 860.0)")));
        app.state().setCityName("Омск");
        QCOMPARE(
            title->property("text").toString(), QStringLiteral("Прогноз на 48 часов для г. Омск"));
        auto *line = qobject_cast<QQuickItem *>(app.item("titleLine"));
        QCOMPARE(line->property("color").value<QColor>(), QColor("#FEF9EE"));
    }

    // Short messages reach the page's snack bar through the scaffold key
    // while the page exists; before and after it, the key says it cannot.
    void snackBarThroughTheScaffoldKey()
    {
        App app(service);
        SnackBarHandle *key = app.state().scaffoldKey();
        QVERIFY(!key->showSnackBar(QStringLiteral("before"), 4000));
        QVERIFY(app.load());
        QVERIFY(key->showSnackBar(QStringLiteral("Вышло"), 1500));
        QObject *bar = app.popup(QStringLiteral("snackBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("opened").toBool());
        QCOMPARE(bar->property("text").toString(), QStringLiteral("Вышло"));
        QCOMPARE(bar->property("durationMs").toInt(), 1500);
        app.engine.reset(); // the page goes with its engine, on a later turn
        QTRY_VERIFY(!key->showSnackBar(QStringLiteral("after"), 4000));
    }

    // The dialogs' QML (and the snack bar's) is read when first wanted, not
    // at start.
    void dialogsReadOnFirstUse()
    {
        ReadFiles read; // outlives the engine
        App app(service);
        app.engine->addUrlInterceptor(&read);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(
            app.shell->home().forecastView()->look(), ForecastView::Look::Finished, 10000);
        QVERIFY(read.files.contains(QStringLiteral("HomePage.qml")));
        const QStringList dialogs { "MainMenuDialog.qml", "CityChooser.qml", "AboutDialog.qml",
            "GestureHelpDialog.qml", "LegendDialog.qml", "DialogFrame.qml", "Gap.qml",
            "CityList.qml", "SnackBar.qml" };
        for (const QString &dialog : dialogs)
            QVERIFY2(!read.files.contains(dialog), qPrintable(dialog));
        emit app.shell->home().menu()->aboutRequested();
        QTRY_VERIFY(app.isOpen(QStringLiteral("aboutDialog")));
        QVERIFY(read.files.contains(QStringLiteral("AboutDialog.qml")));
        QVERIFY(!read.files.contains(QStringLiteral("MainMenuDialog.qml")));
    }

    // A stored id of 0 is repaired from the catalogue in the order start-up
    // really delivers them: the catalogue first, the preferences after it.
    void storedIdZeroIsLookedUp()
    {
        App app(service);
        {
            QSettings stored(app.dir.filePath("skyfold.conf"), QSettings::IniFormat);
            stored.setValue("id", 0);
            stored.setValue("city", "Варшава (Польша)");
            stored.setValue("row", "406");
            stored.setValue("col", "250");
        }
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QVERIFY(app.load());
        QTRY_VERIFY2(lines.contains("-> New ID is 46"), qPrintable(lines.join('\n')));
        QCOMPARE(app.state().cityId(), 46);
        const auto at = [&](const QString &prefix) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith(prefix))
                    return i;
            return -1;
        };
        QVERIFY(at("-> _loadPreferences(): 0, ") >= 0);
        QVERIFY(at("-> WARNING: No ID preferences found...") > at("-> _loadPreferences(): "));
        QCOMPARE(lines.count("-> New ID is 46"), 1);
    }

    // Settings that arrive after the first picture was asked for: the one
    // on screen comes from the template they bring.
    void lateTemplateIsUsed()
    {
        const QString replaced = service.baseUrl().toString()
            + "/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%&col=%col%"
              "&lang=%lang%&dummy=%dummy%&via=settings";
        service.setUpdateUrl("true");
        service.setTemplateUrl(replaced);
        service.setSlowInterval(25); // the document arrives seconds after the first picture request
        service.setMode(fake::Target::Settings,
            fake::Mode::Slow); // every request: a late one of an earlier run must not use it up
        App app(service);
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QVERIFY(app.load());
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains("-> New URL: " + replaced), 20000);
        const int newUrl = int(lines.indexOf("-> New URL: " + replaced));
        // The first picture was asked for with the old template.
        QVERIFY(std::any_of(lines.begin(), lines.begin() + newUrl, [](const QString &l) {
            return l.startsWith("-> getImage(forecast):  ") && !l.contains("&via=settings");
        }));
        QTRY_VERIFY(std::any_of(lines.begin() + newUrl, lines.end(), [](const QString &l) {
            return l.startsWith("-> getImage(forecast):  ") && l.contains("&via=settings");
        }));
        const auto askedNewTemplate = [this] {
            const auto pictures = service.requests(fake::Target::Picture);
            return std::any_of(pictures.begin(), pictures.end(),
                [](const auto &r) { return r.query.contains("via=settings"); });
        };
        QTRY_VERIFY(askedNewTemplate());
        QTRY_COMPARE(app.shell->home().forecastView()->look(), ForecastView::Look::Finished);
    }

    // A settings host that never answers holds nothing back: the picture
    // is shown as soon as it is had.
    void forecastDoesNotWaitForTheSettings()
    {
        service.setMode(fake::Target::Settings, fake::Mode::Hang);
        App app(service);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(
            app.shell->home().forecastView()->look(), ForecastView::Look::Finished, 10000);
        QVERIFY(!app.state().remoteSettings().has_value());
    }

    // City names (of a catalogue, and so of the preferences) are shown as
    // typed, never read as markup (which could fetch an address of its
    // choosing).
    void dataLabelsArePlainText()
    {
        const QString name = "<b>Злой</b><img src='" + service.baseUrl().toString() + "/evil.png'>";
        service.setMode(fake::Target::Picture, fake::Mode::Hang);
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        app.state().setCityName(name);
        // Shown as markup, the name would be one bold word and a picture.
        const auto shownWhole = [](QQuickItem *label) {
            return label && label->property("contentWidth").toReal() > 150;
        };
        QVERIFY(shownWhole(app.item("titleText")));
        QQuickItem *waiting = app.item("waitingName");
        QTRY_VERIFY(waiting && waiting->isVisible());
        QVERIFY(shownWhole(waiting));
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isOpen("mainMenu"));
        QVERIFY(shownWhole(app.item("menuTitle")));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("mainMenu"));

        app.shell->home().catalogue()->catalogueArrived(QJsonDocument(
            QJsonObject { { "cities",
                QJsonArray { QJsonObject { { "id", 7 }, { "name", name }, { "row", "1" },
                    { "col", "2" } } } } }).toJson());
        QVERIFY(app.shell->home().chooser()->open());
        QTRY_VERIFY(app.isOpen("cityChooser"));
        QVERIFY(shownWhole(visibleItems(app.window(), "cityName").value(0)));
        for (const auto &request : service.requests())
            QVERIFY2(!request.path.contains("evil"), qPrintable(request.path));
    }

    void forecastAreaNeedsBothGates_data()
    {
        QTest::addColumn<bool>("prefs");
        QTest::addColumn<bool>("info");
        QTest::newRow("neither") << false << false;
        QTest::newRow("prefs only") << true << false;
        QTest::newRow("info only") << false << true;
        QTest::newRow("both") << true << true;
    }

    void forecastAreaNeedsBothGates()
    {
        QFETCH(bool, prefs);
        QFETCH(bool, info);
        FakeAppInfo never; // application information never arrives
        App app(service,
            { .appInfoSource = &never, .preferencesFile = {}, .demo = false, .place = {} });
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        app.state().setPrefsLoaded(prefs); // a test may close the gate again
        app.state().setPackageInfoLoaded(info);
        QCOMPARE(app.item("forecastArea")->isVisible(), prefs && info);
        QCOMPARE(app.shell->home().forecastShown(), prefs && info);
    }

    void legendInLandscapeOnly_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("legend");
        QTest::newRow("800x600") << QSize(800, 600) << true;
        QTest::newRow("600x800") << QSize(600, 800) << false;
        QTest::newRow("square") << QSize(700, 700) << false;
    }

    void legendInLandscapeOnly()
    {
        QFETCH(QSize, size);
        QFETCH(bool, legend);
        App app(service);
        QVERIFY(app.load(size));
        QTRY_COMPARE(app.window()->contentItem()->width(), qreal(size.width()));
        QQuickItem *panel = app.item("legendPanel");
        QTRY_COMPARE(panel->isVisible(), legend);
        if (legend)
            QTRY_COMPARE(panel->width(), size.width() / 4.0);
        QTRY_COMPARE(
            app.item("mainColumn")->width(), legend ? size.width() * 0.75 : qreal(size.width()));
    }

    void resizeMeasuresButFetchesNothing()
    {
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded() && app.state().packageInfoLoaded());
        const int started = app.shell->home().retrievalsStarted();
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        app.window()->resize(900, 500);
        QTRY_VERIFY(lines.contains(QStringLiteral("-> Screen size: Size(900.0, 500.0)")));
        QCOMPARE(lines.filter("-> Screen size:").size(), 1);
        QCOMPARE(app.shell->home().retrievalsStarted(), started);
        QCOMPARE(app.state().sceenSize(), QSizeF(900, 500));
        lines.clear();
        app.shell->home().reload();
        QCOMPARE(lines.count(QStringLiteral("-> Screen size: Size(900.0, 500.0)")), 1);
        QCOMPARE(app.shell->home().retrievalsStarted(), started + 1);
    }

    void legendZoomResetByRebuild()
    {
        App app(service);
        QVERIFY(app.load(QSize(800, 600)));
        QTRY_VERIFY(app.item("legendPanel") && app.item("legendPanel")->isVisible());
        QQuickItem *panel = app.item("legendViewer");
        QVERIFY(panel);
        // Every arrival of start-up rebuilds the page and so resets the zoom:
        // the wheel turns once they are all in and the layout has settled.
        QTRY_COMPARE_WITH_TIMEOUT(
            app.shell->home().forecastView()->look(), ForecastView::Look::Finished, 10000);
        QTRY_VERIFY(app.state().remoteSettings().has_value());
        QVERIFY(QQuickTest::qWaitForPolish(app.window()));
        QCOMPARE(panel->width(), 200.0);
        const QPoint p = centreOf(panel);
        QWheelEvent wheel(p, app.window()->mapToGlobal(p), QPoint(), QPoint(0, 2400), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app.window(), &wheel);
        QCOMPARE(panel->property("zoom").toReal(), 2.0); // at most twice
        QVERIFY(waitForFrame(app.window()));
        QCOMPARE(panel->property("zoom").toReal(), 2.0);
        app.shell->home().reload();
        QTRY_COMPARE(panel->property("zoom").toReal(), 1.0);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
