// The main menu and the floating buttons, driven with the mouse and the
// keyboard through the real home page.
#include "base/log.h"
#include "home/catalogue.h"
#include "home/citychooser.h"
#include "home/homestate.h"
#include "home/mainmenu.h"
#include "uitest.h"

#include <QAccessible>
#include <QQuickStyle>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

// Both QML plugins are imported by name so that a static build links their types in before the
// engine loads the home page.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;

namespace {

// Only rows visible at this moment are taken, then ordered by their top edge in the scene, so
// index 0 is the top row whatever order the items have in the tree. The tests address rows by this
// position: once the first row disappears (rowsFollowTheState), every later row moves up by one.
QList<QQuickItem *> menuEntries(QQuickWindow *window)
{
    QList<QQuickItem *> entries = visibleItems(window, "menuEntry");
    // Rows with equal tops would come out in no fixed order, since std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({ 0, 0 }).y() < b->mapToScene({ 0, 0 }).y();
    });
    return entries;
}

// Reads entryText of each row in the order given; a row without that property contributes an empty
// string.
QStringList texts(const QList<QQuickItem *> &entries)
{
    QStringList out;
    for (QQuickItem *e : entries)
        out << e->property("entryText").toString();
    return out;
}

} // namespace

// Each test builds its own App, with its own preference file in a temporary directory, against the
// one fake service that init resets before every test.
class TestMenu : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;

    // Waits for the popup's opened property rather than its visibility, so the menu has finished
    // opening before the test reads or clicks its rows.
    void openMenu(App &app)
    {
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(app.item("menuButton")));
        QTRY_VERIFY(app.isOpen("mainMenu"));
    }

    // Waits up to 5 s for preferences and package info, then up to 10 s for the drawn forecast.
    // The look is compared as an int so the comparison needs no printing support for the enum.
    void waitForForecast(App &app)
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            app.state().prefsLoaded() && app.state().packageInfoLoaded(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(int(app.shell->home().forecastView()->look()),
            int(ForecastView::Look::Finished), 10000);
    }

private slots:
    // The style is set before any engine exists, so every App in this run loads the page with it;
    // a zero from listen fails the run before any test starts.
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        QVERIFY(service.listen() != 0);
    }

    // Runs before every test function, so no test sees what an earlier one left on the service.
    void init() { service.reset(); }

    // With a fresh preference file, the menu has ten rows: every row but the first starts with a
    // space, and rows 0 and 2 carry their own colours. The favourite row then flips its text and
    // colour, and the first row goes away once it has been used.
    void rowsFollowTheState()
    {
        App app(service);
        QVERIFY(app.load());
        waitForForecast(app);
        openMenu(app);
        QCOMPARE(
            app.item("menuTitle")->property("text").toString(), QStringLiteral("Калининград (РФ)"));
        QList<QQuickItem *> entries = menuEntries(app.window());
        QCOMPARE(texts(entries),
            (QStringList { "Убрать рекламу", " Выбрать город", " Добавить город в избранное",
                " Показать легенду", " Обновить прогноз", " Справка по жестам",
                " Прогноз погоды в RuStore", " Прогноз погоды online", " Загрузить прогноз погоды",
                " О программе" }));
        QCOMPARE(entries[0]->property("entryColor").value<QColor>(), QColor("#F44336"));
        QCOMPARE(entries[2]->property("entryColor").value<QColor>(), QColor("#2196F3"));

        // The favourite row: add, and the next opening offers removal in red.
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(entries[2]));
        QTRY_VERIFY(!app.isShown("mainMenu"));
        // The starting city has id 1, so adding it makes the favourite list exactly { 1 }.
        QTRY_COMPARE(app.state().favorites(), QList<qint64> { 1 });
        openMenu(app);
        entries = menuEntries(app.window());
        // The same position now holds the removal text, and its colour changes to that of row 0.
        QCOMPARE(entries[2]->property("entryText").toString(),
            QStringLiteral(" Удалить город из избранного"));
        QCOMPARE(entries[2]->property("entryColor").value<QColor>(), QColor("#F44336"));

        // The crop row: nine rows from the next opening on.
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(entries[0]));
        // Checked at once, without a retry: the click has set the flag by the time mouseClick
        // returns.
        QVERIFY(app.state().adsRemoved());
        QTRY_VERIFY(!app.isShown("mainMenu"));
        openMenu(app);
        entries = menuEntries(app.window());
        // With the first row gone there are nine rows and the city row moves from index 1 to 0.
        QCOMPARE(entries.size(), 9);
        QCOMPARE(entries[0]->property("entryText").toString(), QStringLiteral(" Выбрать город"));
    }

    // Closing the menu with OK or Escape must start no retrieval, write no preferences and leave
    // the crop off.
    void okChangesNothing()
    {
        App app(service);
        QVERIFY(app.load());
        waitForForecast(app);
        // The count is taken after the start-up forecast, so only retrievals caused by the menu
        // would change it.
        const int retrievals = app.shell->home().retrievalsStarted();
        QStringList lines;
        // The lambda appends each line handed to the tap, so the check below can search every
        // logged line for a preference save.
        LogTap tap([&](const QString &l) { lines << l; });
        openMenu(app);
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(app.item("menuOk")));
        QTRY_VERIFY(!app.isShown("mainMenu"));
        // One more frame lets any work queued by the click run before the count is compared.
        QVERIFY(waitForFrame(app.window()));
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals);
        QVERIFY(!lines.join('\n').contains("_savePreferences"));
        QVERIFY(!app.state().adsRemoved());
        // Escape closes without a change as well.
        openMenu(app);
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("mainMenu"));
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals);
    }

    // Row 4 is clicked; the count must rise by exactly one, both right away and after the menu has
    // closed and another frame has passed.
    void reloadRowStartsOneRetrieval()
    {
        App app(service);
        QVERIFY(app.load());
        waitForForecast(app);
        const int retrievals = app.shell->home().retrievalsStarted();
        openMenu(app);
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(menuEntries(app.window())[4]));
        QTRY_COMPARE(app.shell->home().retrievalsStarted(), retrievals + 1);
        // Not a second one as the menu closes.
        QTRY_VERIFY(!app.isShown("mainMenu"));
        QVERIFY(waitForFrame(app.window()));
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals + 1);
    }

    // One dialog at a time: the chooser opens once the menu is gone.
    void chooserOpensAfterTheMenuCloses()
    {
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().citiesCatalogue().has_value());
        openMenu(app);
        // At the moment the chooser is asked to show, the menu must be gone.
        int checks = 0;
        // Combined with OR, so a single opening that finds the menu still shown is enough to fail.
        bool overlapped = false;
        // The window is the context object, so the connection lives no longer than the window; the
        // lambda runs on each opened signal of the chooser.
        QObject::connect(app.shell->home().chooser(), &CityChooserModel::opened, app.window(), [&] {
            ++checks;
            overlapped = overlapped || app.isShown("mainMenu");
        });
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(menuEntries(app.window())[1]));
        QTRY_VERIFY(app.isOpen("cityChooser"));
        QVERIFY(!app.isShown("mainMenu"));
        // Exactly one opening, so the chooser was neither asked twice nor left unopened.
        QCOMPARE(checks, 1);
        QVERIFY(!overlapped);
    }

    // The keyboard's mark appears only once the keyboard is used.
    void rowMarkedOnlyByKeyboard()
    {
        // A menu opened with the mouse marks no row; the first Down marks row 1, and a menu opened
        // with F10 marks row 0 at once.
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        // Returns the positions of every highlighted row, so two marks at once would fail the
        // comparisons as well.
        const auto marked = [&app] {
            QList<int> rows;
            const QList<QQuickItem *> entries = menuEntries(app.window());
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i]->property("highlighted").toBool())
                    rows << i;
            return rows;
        };
        openMenu(app);
        QCOMPARE(marked(), QList<int> {});
        QTest::keyClick(app.window(), Qt::Key_Down);
        QCOMPARE(marked(), QList<int> { 1 });
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("mainMenu"));
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isShown("mainMenu"));
        QCOMPARE(marked(), QList<int> { 0 });
    }

    // The keyboard's current row holds the focus, which a screen reader
    // follows; focus given to a row from outside (an assistive technology's
    // SetFocus) makes it the row that the keys act on, at this opening and
    // the next.
    void focusFollowsTheCurrentRow()
    {
        // Focus follows the keyboard's current row; a SetFocus action from outside moves that row,
        // and the next opening starts again at row 0.
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded() && app.state().citiesCatalogue().has_value());
        // Returns the position of the row with active focus, or -1 when no row has it.
        const auto focused = [&app] {
            const QList<QQuickItem *> entries = menuEntries(app.window());
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i]->hasActiveFocus())
                    return i;
            return -1;
        };
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isOpen("mainMenu"));
        QCOMPARE(focused(), 0);
        QTest::keyClick(app.window(), Qt::Key_Down);
        QTest::keyClick(app.window(), Qt::Key_Down);
        QCOMPARE(focused(), 2);

        // As an assistive technology does it.
        QAccessibleInterface *row
            = QAccessible::queryAccessibleInterface(menuEntries(app.window())[4]);
        QVERIFY(row && row->actionInterface());
        // The setFocus action of the accessible interface, the call an assistive technology makes,
        // gives row 4 the focus and the highlight.
        row->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(focused(), 4);
        QVERIFY(menuEntries(app.window())[4]->property("highlighted").toBool());
        // Up then lands on row 3, so the keys act from the row that was given focus from outside.
        QTest::keyClick(app.window(), Qt::Key_Up);
        QCOMPARE(focused(), 3);
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("mainMenu"));

        // A fresh F10 opening focuses row 0 again, and Down then Return on row 1 opens the
        // chooser.
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isOpen("mainMenu"));
        QCOMPARE(focused(), 0);
        QTest::keyClick(app.window(), Qt::Key_Down);
        QCOMPARE(focused(), 1);
        QTest::keyClick(app.window(), Qt::Key_Return); // " Выбрать город"
        QTRY_VERIFY(app.isOpen("cityChooser"));
    }

    // Press on a row, as an assistive technology does it, runs its command.
    void pressOnARow()
    {
        // The last row is pressed through its accessible press action, which must be among its
        // action names; the about dialog opens and the menu is gone.
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        openMenu(app);
        const QList<QQuickItem *> entries = menuEntries(app.window());
        QAccessibleInterface *about = QAccessible::queryAccessibleInterface(entries.last());
        QVERIFY(about && about->actionInterface());
        QVERIFY(about->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(app.isOpen("aboutDialog"));
        QVERIFY(!app.isShown("mainMenu"));
    }

    // Keys typed as fast as they come: menu, chooser, then a shortcut the
    // moment the chooser is gone.
    void keysRightAfterDialogs()
    {
        // All keys are sent with no wait between them: F10 opens the menu, Down and Return open
        // the chooser, and a second Down and Return choose a city there. Ctrl+D right after must
        // reach the home page.
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded() && app.state().citiesCatalogue().has_value());
        for (const Qt::Key key :
            { Qt::Key_F10, Qt::Key_Down, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return })
            QTest::keyClick(app.window(), key);
        QTest::keyClick(app.window(), Qt::Key_D, Qt::ControlModifier);
        // The city differs from the starting id 1, and the favourites hold just the new city, so
        // Ctrl+D acted on the city that was chosen.
        QVERIFY(app.state().cityId() != 1);
        QCOMPARE(app.state().favorites(), QList<qint64> { app.state().cityId() });
        QVERIFY(!app.isShown("cityChooser"));
    }

    // The previous and next buttons show only with two or more favourites, even when the catalogue
    // knows none of their ids.
    void favoriteButtons_data()
    {
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QList<qint64> {} << false;
        QTest::newRow("one") << QList<qint64> { 1 } << false;
        QTest::newRow("two") << QList<qint64> { 1, 2 } << true;
        QTest::newRow("two unknown to the catalogue") << QList<qint64> { 9001, 9002 } << true;
    }

    void favoriteButtons()
    {
        QFETCH(QList<qint64>, favorites);
        QFETCH(bool, shown);
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        // Visibility is read at once, without a retry, right after the list is set.
        app.state().setFavorites(favorites);
        QCOMPARE(app.item("previousButton")->isVisible(), shown);
        QCOMPARE(app.item("nextButton")->isVisible(), shown);
    }

    // Tops are in scene pixels for a 500 by 720 window: the star sits at 160 with the band and at
    // 45 when cropped, and the red button, shown only with the band, at 60.
    void buttonInsets_data()
    {
        QTest::addColumn<bool>("adsRemoved");
        QTest::addColumn<qreal>("starTop");
        QTest::addColumn<bool>("redShown");
        QTest::newRow("with band, 720 high") << false << 160.0 << true;
        QTest::newRow("cropped") << true << 45.0 << false;
    }

    void buttonInsets()
    {
        QFETCH(bool, adsRemoved);
        QFETCH(qreal, starTop);
        QFETCH(bool, redShown);
        App app(service);
        QVERIFY(app.load(QSize(500, 720)));
        QTRY_VERIFY(app.state().prefsLoaded());
        app.state().setAdsRemoved(adsRemoved);
        // Positions are read only after the state reports the new window size, as the insets
        // follow from it.
        QTRY_COMPARE(app.state().sceenSize(), QSizeF(500, 720));
        QTRY_COMPARE(app.item("starButton")->mapToScene({ 0, 0 }).y(), starTop);
        QQuickItem *red = app.item("removeAdsButton");
        QCOMPARE(red->isVisible(), redShown);
        if (redShown)
            QCOMPARE(red->mapToScene({ 0, 0 }).y(), 60.0);
    }

    // Clicking the red button turns the crop on, hides the button and stores adv as the string
    // true in the INI preference file; the picture is then redrawn at 540 by 540 within 10 s.
    void redButtonStoresTheCrop()
    {
        App app(service);
        QVERIFY(app.load());
        waitForForecast(app);
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(app.item("removeAdsButton")));
        QVERIFY(app.state().adsRemoved());
        QTRY_VERIFY(!app.item("removeAdsButton")->isVisible());
        // A new QSettings is built on each retry, so the file is read again each time.
        QTRY_COMPARE(QSettings(app.dir.filePath("skyfold.conf"), QSettings::IniFormat)
                         .value("adv")
                         .toString(),
            QStringLiteral("true"));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().imageWidth(), 540, 10000);
        QTRY_COMPARE(app.shell->home().forecastView()->pictureSize(), QSize(540, 540));
    }

    // A click changes the star's glyph and colour; Ctrl+D changes both back to what they were at
    // the start.
    void starFlips()
    {
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        QQuickItem *star = app.item("starButton");
        QCOMPARE(star->property("glyph").toString(), QString(QChar(0xe83a)));
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, centreOf(star));
        QTRY_COMPARE(star->property("glyph").toString(), QString(QChar(0xe838)));
        QCOMPARE(star->property("iconColor").value<QColor>(), QColor("#F44336"));
        QTest::keyClick(app.window(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(star->property("glyph").toString(), QString(QChar(0xe83a)));
        QCOMPARE(star->property("iconColor").value<QColor>(), QColor("#2196F3"));
    }

    // F5 and Ctrl+R each start one retrieval; while the menu is open it takes the keys, so F5
    // starts none.
    void keyboard()
    {
        App app(service);
        QVERIFY(app.load());
        waitForForecast(app);
        const int retrievals = app.shell->home().retrievalsStarted();
        QTest::keyClick(app.window(), Qt::Key_F5);
        QTRY_COMPARE(app.shell->home().retrievalsStarted(), retrievals + 1);
        QTest::keyClick(app.window(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(app.shell->home().retrievalsStarted(), retrievals + 2);
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isOpen("mainMenu"));
        QTest::keyClick(app.window(), Qt::Key_F5); // the open menu takes the keys
        QCOMPARE(app.shell->home().retrievalsStarted(), retrievals + 2);
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("mainMenu"));

        // Rows by arrows and Return: the second row opens the chooser.
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(app.isOpen("mainMenu"));
        QTest::keyClick(app.window(), Qt::Key_Down);
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_VERIFY(app.isOpen("cityChooser"));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.isShown("cityChooser"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, each test once
// for every row of its data function.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
