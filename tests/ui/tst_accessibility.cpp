// Every control that assistive technology reaches has a Russian name: the
// accessibility tree of the real window walked in-process, with the home
// page, the menu, the chooser and each dialog open.
#include "base/theme.h"
#include "home/homestate.h"
#include "home/links.h"
#include "home/mainmenu.h"
#include "picture/forecastview.h"
#include "uitest.h"

#include <QAccessible>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;
using namespace skyfold::test;

namespace {

// Roles a person acts on: each needs a name. (Dialogs take theirs from
// their titles only where the platform's accessibility is active, which
// offscreen it is not: tst_atspi checks them.)
bool acts(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::Link:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

struct Walk
{
    QStringList nameless;
    QStringList named; // "role: name" of every control met
    QStringList graphics;
    QStringList texts; // the name of everything visible, controls or not
};

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    QString where
        = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?");
    for (QObject *o = object; o; o = o->parent())
        if (!o->objectName().isEmpty()) {
            where += QLatin1Char(' ') + o->objectName();
            break;
        }
    return QStringLiteral("%1 (role %2)").arg(where).arg(int(iface->role()));
}

void walk(QAccessibleInterface *iface, Walk &out, int depth = 0)
{
    if (!iface || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    if (qEnvironmentVariableIsSet("A11Y_DUMP"))
        qDebug().noquote() << QString(depth * 2, QLatin1Char(' ')) << describe(iface)
                           << iface->text(QAccessible::Name)
                           << (state.invisible ? "invisible" : "");
    if (!state.invisible) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (!name.isEmpty())
            out.texts << name;
        if (acts(iface->role())) {
            if (name.isEmpty())
                out.nameless << describe(iface);
            else
                out.named << name;
        }
        if (iface->role() == QAccessible::Graphic && !name.isEmpty())
            out.graphics << name;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), out, depth + 1);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    fake::FakeWeatherService service;

    static Walk walkWindow(App &app)
    {
        // Qt Quick's controls give themselves a role and a name once told
        // that an assistive technology is active. The offscreen platform has
        // none (QAccessible::isActive() stays false), so the controls that
        // exist now are told directly, as such a technology would tell them.
        QAccessible::setActive(true);
        Walk out;
        walk(QAccessible::queryAccessibleInterface(app.window()), out);
        return out;
    }

    static void openByCommand(App &app, MainMenu::Command command, const char *popup)
    {
        app.shell->home().menu()->run(command);
        QTRY_VERIFY2(app.isOpen(QLatin1String(popup)), popup);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
        QVERIFY(service.listen() != 0);
    }

    void everyControlNamed_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QStringList>(
            "expected"); // names of controls and pictures that must be there
        QTest::newRow("home page") << "home"
                                   << QStringList { "Меню", "Убрать рекламу", "Избранное",
                                          "Метеограмма для г. Калининград (РФ)" };
        QTest::newRow("two favourites")
            << "favourites" << QStringList { "Предыдущий фаворит", "Следующий фаворит" };
        QTest::newRow("main menu")
            << "menu" << QStringList { "Выбрать город", "Обновить прогноз", "ОК" };
        QTest::newRow("city chooser") << "chooser" << QStringList { "Калининград (РФ)" };
        QTest::newRow("about") << "about"
                               << QStringList { "OK", "E-Mail: info@skyfold.example",
                                      "Загрузить: https://skyfold.example/skyfold/" };
        QTest::newRow("gesture help") << "help" << QStringList { "OK" };
        QTest::newRow("legend") << "legend" << QStringList { "Легенда метеограммы" };
    }

    void everyControlNamed()
    {
        QFETCH(QString, scene);
        QFETCH(QStringList, expected);
        App app(service);
        QVERIFY(app.load());
        QTRY_COMPARE_WITH_TIMEOUT(int(app.shell->home().forecastView()->look()),
            int(ForecastView::Look::Finished), 10000);
        if (scene == "favourites")
            app.state().setFavorites({ 1, 2 });
        else if (scene == "menu")
            QTest::keyClick(app.window(), Qt::Key_F10);
        else if (scene == "chooser")
            openByCommand(app, MainMenu::SelectCity, "cityChooser");
        else if (scene == "about")
            openByCommand(app, MainMenu::ShowAbout, "aboutDialog");
        else if (scene == "help")
            openByCommand(app, MainMenu::ShowInfo, "gestureHelpDialog");
        else if (scene == "legend")
            openByCommand(app, MainMenu::ShowLegend, "legendDialog");
        if (scene == "menu")
            QTRY_VERIFY(app.isOpen("mainMenu"));

        Walk seen;
        // Names arrive with the items' first polish; wait for what we expect.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         seen = walkWindow(app);
                         for (const QString &name : expected)
                             if (!seen.named.contains(name) && !seen.graphics.contains(name))
                                 return false;
                         return true;
                     },
                     5000),
            qPrintable("named: " + seen.named.join("; ")));
        QVERIFY2(
            seen.nameless.isEmpty(), qPrintable("without a name: " + seen.nameless.join("; ")));
        QVERIFY2(!seen.named.isEmpty(), "no control found at all");
        // A styled text is read as its words, never as the markup that draws it.
        for (const QString &text : std::as_const(seen.texts))
            QVERIFY2(!text.contains(QLatin1String("<span")), qPrintable(text));
        if (scene == "about") {
            const QString heading = QStringLiteral(
                "Прогноз погоды на Северо-Западе РФ, республике Беларусь и республике Польша по "
                "данным сайта %1\n\nВерсия ")
                                        .arg(app.shell->links().siteName());
            QVERIFY2(std::any_of(seen.texts.cbegin(), seen.texts.cend(),
                         [&](const QString &text) { return text.startsWith(heading); }),
                qPrintable(seen.texts.join("; ")));
        }
    }

    // Tab walks the floating buttons; the one with the keyboard shows a ring.
    void keyboardFocusShows()
    {
        App app(service);
        QVERIFY(app.load());
        QQuickItem *star = app.item("starButton");
        QVERIFY(star);
        const auto ringWidth = [star] {
            auto *background = star->property("background").value<QQuickItem *>();
            return background->property("border").value<QObject *>()->property("width").toReal();
        };
        QCOMPARE(ringWidth(), 0.0);
        for (int i = 0; i < 8 && !star->hasActiveFocus(); ++i)
            QTest::keyClick(app.window(), Qt::Key_Tab);
        QVERIFY(star->hasActiveFocus());
        QVERIFY(star->property("visualFocus").toBool());
        QTRY_COMPARE(ringWidth(), 2.0);
    }

    // The round buttons show the same ring, just outside the circle, where
    // it is plain on the red button too; focus given by the mouse shows none.
    // (As Qt's visualFocus goes, a click on a button that the keys reached
    // leaves it, as it does on the flat buttons.)
    void roundButtonsShowTheRing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("menu") << "menuButton";
        QTest::newRow("crop") << "removeAdsButton";
    }

    void roundButtonsShowTheRing()
    {
        QFETCH(QString, name);
        App app(service);
        QVERIFY(app.load());
        QQuickItem *button = app.item(name);
        QVERIFY(button && button->isVisible());
        // The middle of the ring's band, above the circle and left of it.
        const QPointF above = button->mapToScene(QPointF(button->width() / 2, -3));
        const QPointF beside = button->mapToScene(QPointF(-3, button->height() / 2));
        const auto ringShown = [&] {
            const QImage shot = app.window()->grabWindow();
            const qreal ratio = shot.devicePixelRatio();
            for (const QPointF &at : { above, beside }) {
                const QColor c = shot.pixelColor((at * ratio).toPoint());
                const QColor primary = Theme::primary();
                if (qAbs(c.red() - primary.red()) > 12 || qAbs(c.green() - primary.green()) > 12
                    || qAbs(c.blue() - primary.blue()) > 12)
                    return false;
            }
            return true;
        };
        const QPoint centre = centreOf(button);
        const QPoint away(centre.x() - 200, centre.y());
        QVERIFY(waitForFrame(app.window()));
        QVERIFY(!ringShown());

        // Pressed, and released off it so that nothing is done: the focus
        // comes by the mouse.
        QTest::mousePress(app.window(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(app.window(), Qt::LeftButton, {}, away);
        QVERIFY(button->hasActiveFocus());
        QVERIFY(waitForFrame(app.window()));
        QVERIFY(!ringShown());
        QVERIFY(!button->property("visualFocus").toBool());

        button->setFocus(false);
        for (int i = 0; i < 12 && !button->hasActiveFocus(); ++i)
            QTest::keyClick(app.window(), Qt::Key_Tab);
        QVERIFY(button->hasActiveFocus());
        QTRY_VERIFY(ringShown());
    }

    // Press through the accessibility interface does what a click does
    // (Qt 6.4's own Press on a button reports success and does nothing).
    void pressActs()
    {
        App app(service);
        QVERIFY(app.load());
        QTRY_VERIFY(app.state().prefsLoaded());
        QAccessible::setActive(true);
        const auto press = [](QQuickItem *item, const QString &action) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            QVERIFY(iface && iface->actionInterface());
            QVERIFY(iface->actionInterface()->actionNames().contains(action));
            iface->actionInterface()->doAction(action);
        };
        press(app.item("menuButton"), QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(app.isOpen("mainMenu"));
        press(app.item("menuOk"), QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!app.isShown("mainMenu"));
        press(app.item("starButton"), QAccessibleActionInterface::pressAction());
        QVERIFY(app.state().cityIsFavorite());
        press(app.item("starButton"), QAccessibleActionInterface::toggleAction());
        QVERIFY(!app.state().cityIsFavorite());
        QVERIFY(app.item("removeAdsButton")->isVisible());
        press(app.item("removeAdsButton"), QAccessibleActionInterface::pressAction());
        QVERIFY(app.state().adsRemoved());
    }

    // The star tells whether the city is a favourite, not only its name.
    void starTellsItsState()
    {
        App app(service);
        QVERIFY(app.load());
        QQuickItem *star = app.item("starButton");
        QVERIFY(star);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(star);
        QVERIFY(iface);
        QAccessible::setActive(true);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        app.state().setFavorites({ app.state().cityId() });
        QTRY_VERIFY(iface->state().checked);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
