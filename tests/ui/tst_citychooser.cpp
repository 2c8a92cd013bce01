/*
 * Drives the city chooser popup end to end: a QML window built from windowQml hosts a CityChooser
 * bound to a CityChooserModel. Each test fills the shared AppState with a catalogue, favourites or
 * current city, opens the model, then reads the live item tree, clicks or sends keys. init builds
 * the state, log tap, engine, model and window in that order, and cleanup releases them in
 * reverse, so every test starts fresh. Entries are found by objectName and ordered by scene
 * position, and log lines and saveRequested/reloadRequested emissions are counted to check side
 * effects.
 */
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "base/theme.h"
#include "home/catalogue.h"
#include "home/citychooser.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Registers the statically linked modules so that the Skyfold and Skyfold.Core imports in
// windowQml resolve.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

namespace {

// Builds one catalogue entry whose row and col are derived from the id as strings, so id 3 gives
// row "103" and col "203", which tapChoosesTheCity reads back from the state.
QJsonObject city(qint64 id, const QString &name)
{
    return { { "id", id }, { "name", name }, { "row", QString::number(100 + id) },
        { "col", QString::number(200 + id) } };
}

// Ids 1..5; name order: Абакан (2), Ёлкино (5), Москва (3), Омск (1), Яхрома (4).
QJsonObject smallCatalogue()
{
    // The array is not in name order, so a list shown in name order shows the sorting is done by
    // the chooser and not taken from the input.
    return { { "cities",
        QJsonArray { city(1, "Омск"), city(2, "Абакан"), city(3, "Москва"), city(4, "Яхрома"),
            city(5, "Ёлкино") } } };
}

// Views' delegates have no QObject parent: walk the item tree instead.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    // Depth first, so a match's descendants follow it; items that are not visible are left out,
    // but their children are still walked.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found << child;
        collect(child, name, found);
    }
}

QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collect(root, name, found);
    // Takes the first match in tree order, not screen order, and nullptr when no visible item
    // carries the name.
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collect(root, name, found);
    // Orders matches by the scene y of their top-left corner, so index 0 is the topmost entry on
    // screen whatever order the view built its delegates in.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({ 0, 0 }).y() < b->mapToScene({ 0, 0 }).y();
    });
    return found;
}

// The model is a required property, so the window can only be created through
// createWithInitialProperties supplying it; the chooser is later found by its objectName.
const char *windowQml = R"(
import QtQuick
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

ApplicationWindow {
    id: window
    required property CityChooserModel chooserModel
    width: 400
    height: 500
    visible: true
    CityChooser { objectName: "chooser"; model: window.chooserModel }
}
)";

} // namespace

// Every member is rebuilt in init and released in cleanup, so no state, log line or counter
// carries over from one test row into the next.
class TestCityChooser : public QObject
{
    Q_OBJECT

    QStringList m_lines;
    // Appends each log line to m_lines while it lives; it is created before the model, so lines
    // written during open() are caught.
    std::unique_ptr<LogTap> m_tap;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<CityChooserModel> m_model;
    std::unique_ptr<QQuickWindow> m_window;
    // Non-owning pointer into the window's object tree, valid only between init and cleanup.
    QObject *m_chooser = nullptr;
    // Count emissions of saveRequested and reloadRequested, connected in init.
    int m_saves = 0;
    int m_reloads = 0;

    AppState &state() { return *m_state; }

    // Searches the chooser's QObject children for the list view by objectName on every call.
    QQuickItem *list() const { return m_chooser->findChild<QQuickItem *>("cityList"); }

    bool isOpen() const { return m_chooser->property("opened").toBool(); }

    // Returns false at once when the model refuses to open, as with no catalogue; otherwise waits
    // up to five seconds for the popup's opened property, which Qt sets only after the opening
    // transition.
    bool openChooser()
    {
        if (!m_model->open())
            return false;
        return QTest::qWaitFor([this] { return isOpen(); }, 5000);
    }

    void click(QQuickItem *item)
    {
        // mapToScene gives window coordinates, which is what QTest::mouseClick expects for a
        // QQuickWindow.
        const QPointF centre = item->mapToScene({ item->width() / 2, item->height() / 2 });
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private slots:
    // The style has to be chosen before any QML control is created, so it is set once for the
    // whole run.
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init()
    {
        // A fresh AppState for each test, so favourites, current city and catalogue never carry
        // over.
        m_state = std::make_unique<AppState>(defaultEndpoints());
        m_saves = m_reloads = 0;
        m_lines.clear();
        m_tap = std::make_unique<LogTap>([this](const QString &line) { m_lines << line; });
        m_engine = std::make_unique<QQmlEngine>();
        // The statically linked modules live under qrc:/qt/qml, so the engine must search there.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Exposes the state to QML before the component is created, so the chooser's bindings see
        // it on their first evaluation.
        AppState::provide(*m_engine, state());
        m_model = std::make_unique<CityChooserModel>(state());
        connect(m_model.get(), &CityChooserModel::saveRequested, this, [this] { ++m_saves; });
        connect(m_model.get(), &CityChooserModel::reloadRequested, this, [this] { ++m_reloads; });
        QQmlComponent component(m_engine.get());
        component.setData(windowQml, QUrl(QStringLiteral("qrc:/test/ChooserWindow.qml")));
        QObject *root = component.createWithInitialProperties(
            { { "chooserModel", QVariant::fromValue<QObject *>(m_model.get()) } });
        QVERIFY2(root, qPrintable(component.errorString()));
        // The unique_ptr takes ownership of the root object, so cleanup destroys the window
        // explicitly before the engine.
        m_window.reset(qobject_cast<QQuickWindow *>(root));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_chooser = m_window->findChild<QObject *>("chooser");
        QVERIFY(m_chooser);
    }

    void cleanup()
    {
        // Reverse of init: the window, whose QML refers to the model, goes before the model, and
        // the model, built from the state, goes before the state.
        m_window.reset();
        m_model.reset();
        m_engine.reset();
        m_state.reset();
        m_tap.reset();
    }

    void lists_data()
    {
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QStringList>("names"); // as shown, top to bottom
        // red counts the favourites at the top drawn in Theme::red; every row below them is
        // Theme::blue.
        QTest::addColumn<int>("red"); // how many from the top

        // Each shown name starts with a space, as the delegate text does; the order puts Ёлкино
        // between Абакан and Москва, so the sort cannot be plain code-point order, in which Ё
        // comes before every other capital.
        const QStringList all { " Абакан", " Ёлкино", " Москва", " Омск", " Яхрома" };
        QTest::newRow("no favourites") << QList<qint64> {} << all << 0;
        // Favourites given in reverse still show in name order, all five in red.
        QTest::newRow("every city a favourite") << QList<qint64> { 5, 4, 3, 2, 1 } << all << 5;
        QTest::newRow("favourite Я before other А")
            << QList<qint64> { 4 }
            << QStringList { " Яхрома", " Абакан", " Ёлкино", " Москва", " Омск" } << 1;
        QTest::newRow("favourites sorted on their own")
            << QList<qint64> { 5, 1 }
            << QStringList { " Ёлкино", " Омск", " Абакан", " Москва", " Яхрома" } << 2;
        // Id 99 matches no city, so only Москва is a favourite and exactly one row is red.
        QTest::newRow("unknown favourite has no entry")
            << QList<qint64> { 99, 3 }
            << QStringList { " Москва", " Абакан", " Ёлкино", " Омск", " Яхрома" } << 1;
    }

    void lists()
    {
        QFETCH(QList<qint64>, favorites);
        QFETCH(QStringList, names);
        QFETCH(int, red);

        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        state().setFavorites(favorites);
        QVERIFY(openChooser());

        // Polls until the view has built one visible name item per city before reading any of
        // them.
        QTRY_COMPARE(itemsNamed(list(), "cityName").size(), names.size());
        const QList<QQuickItem *> texts = itemsNamed(list(), "cityName");
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(texts[i]->property("text").toString(), names[i]);
            QCOMPARE(texts[i]->property("color").value<QColor>(),
                i < red ? Theme::red() : Theme::blue());
            QCOMPARE(texts[i]->property("font").value<QFont>().weight(), QFont::Bold);
            // Each entry, the name's parent item, is 250 wide and one menuHeight tall.
            QCOMPARE(texts[i]->parentItem()->width(), 250.0);
            QCOMPARE(texts[i]->parentItem()->height(), state().menuHeight());
        }

        // One plain debug line per listed city, favourites first.
        QCOMPARE(m_lines.size(), names.size());
        // Favourites are logged first, as in the list; mid(1) drops the leading space shown on
        // screen before looking for the name inside the line.
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString kind = i < red ? " Favorite List<dynamic> [...] = {id: "
                                         : " Other List<dynamic> [...] = {id: ";
            QVERIFY2(m_lines[i].startsWith(kind), qPrintable(m_lines[i]));
            QVERIFY2(m_lines[i].contains(", name: " + names[i].mid(1) + ", row: "),
                qPrintable(m_lines[i]));
        }
        // Only listing the cities must not request a save.
        QCOMPARE(m_saves, 0);
    }

    void debugLineFormat()
    {
        // A single city whose name has a space and brackets shows that the log line prints the
        // name raw, without quotes or escaping.
        state().setCitiesCatalogue(cityCatalogueOf({ { "cities",
            QJsonArray { QJsonObject { { "id", 1 }, { "name", "Калининград (РФ)" },
                { "row", "339" }, { "col", "241" } } } } }));
        // No waiting for the popup: the line is expected as soon as open() returns.
        QVERIFY(m_model->open());
        QCOMPARE(m_lines,
            QStringList { " Other List<dynamic> [...] = {id: 1, name: Калининград (РФ), row: 339, "
                          "col: 241}" });
    }

    void tapChoosesTheCity()
    {
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        state().setFavorites({ 4 });
        QVERIFY(openChooser());
        QStringList order;
        QObject listening; // the connections end with this test
        // The lambdas capture the local order by reference; giving them listening as context
        // disconnects them before order goes out of scope.
        connect(&state(), &AppState::cityNameChanged, &listening, [&] { order << "name"; });
        connect(&state(), &AppState::cityRowChanged, &listening, [&] { order << "row"; });
        connect(&state(), &AppState::cityColChanged, &listening, [&] { order << "col"; });
        connect(&state(), &AppState::cityIdChanged, &listening, [&] { order << "id"; });

        // Favourite Яхрома is row 0, then Абакан, Ёлкино, Москва and Омск, so index 3 is Москва.
        QTRY_VERIFY(itemsNamed(list(), "cityEntry").size() == 5);
        click(itemsNamed(list(), "cityEntry").at(3)); // Москва, the third of the others
        QCOMPARE(state().cityName(), QStringLiteral("Москва"));
        QCOMPARE(state().cityRow(), QStringLiteral("103"));
        QCOMPARE(state().cityCol(), QStringLiteral("203"));
        QCOMPARE(state().cityId(), 3);
        // The state fields must change in this fixed order, with the id last.
        QCOMPARE(order, (QStringList { "name", "row", "col", "id" }));
        // One choice asks for exactly one save and one reload.
        QCOMPARE(m_saves, 1);
        QCOMPARE(m_reloads, 1);
        QCOMPARE(state().favorites(), QList<qint64> { 4 }); // membership untouched
        // The popup hides after its closing transition, so this polls.
        QTRY_VERIFY(!m_chooser->property("visible").toBool());
    }

    // The chooser opens at the current city, marked and in view, so that
    // Return at once keeps it; a current city that is not listed leaves the
    // first row current and unmarked.
    void opensAtTheCurrentCity_data()
    {
        // A cities count of 0 uses the five-city catalogue; any other count builds that many
        // numbered cities.
        QTest::addColumn<int>("cities");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<int>("row");
        // With no favourites Омск is row 3, after Абакан, Ёлкино and Москва.
        QTest::newRow("Омск") << 0 << qint64(1) << 3;
        // Id 99 is not listed, so row 0 stays current and Return chooses Абакан, whose id is 2.
        QTest::newRow("not listed") << 0 << qint64(99) << 0;
        // Names are zero-padded to three digits, so name order equals id order and id 400 sits at
        // row 399.
        QTest::newRow("far down a long list") << 500 << qint64(400) << 399;
    }

    void opensAtTheCurrentCity()
    {
        QFETCH(int, cities);
        QFETCH(qint64, current);
        QFETCH(int, row);
        if (cities == 0) {
            state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        } else {
            QJsonArray many;
            // arg(i, 3, 10, '0') pads to width 3, so 7 becomes "Город 007" and sorts before "Город
            // 010".
            for (int i = 1; i <= cities; ++i)
                many.append(city(i, QStringLiteral("Город %1").arg(i, 3, 10, QLatin1Char('0'))));
            state().setCitiesCatalogue(cityCatalogueOf({ { "cities", many } }));
        }
        state().setCityId(current);
        QVERIFY(openChooser());
        QCOMPARE(list()->property("currentIndex").toInt(), row);
        auto *item = list()->property("currentItem").value<QQuickItem *>();
        QVERIFY(item);
        // In view, and marked only when it is the current city.
        const QRectF shown = list()->mapRectToScene(list()->boundingRect());
        const QRectF entry = item->mapRectToScene(item->boundingRect());
        QVERIFY2(shown.contains(entry), qPrintable(QString::number(entry.top())));
        // keyboardUsed is read as the mark: expected true for ids 1 and 400, which are listed, and
        // false for the unlisted 99.
        QCOMPARE(list()->property("keyboardUsed").toBool(), current != 99);
        const QString name = item->property("name").toString();
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(state().cityName(), name);
        // For the unlisted id, Return takes row 0, Абакан, whose id is 2.
        QCOMPARE(state().cityId(), current == 99 ? 2 : current);
    }

    // The current row is set from the first frame: keys typed at once,
    // before the opening animation has ended, already act on the list.
    void keyboardChooses_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Return at once") << 0 << "Абакан";
        QTest::newRow("Down, Return") << 1 << "Ёлкино";
        QTest::newRow("Down, Down, Return") << 2 << "Москва";
    }

    void keyboardChooses()
    {
        QFETCH(int, downs);
        QFETCH(QString, chosen);
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        state().setCityId(99); // not listed: the first row is current
        // open() is not followed by a wait, so the keys arrive while the popup is still opening.
        QVERIFY(m_model->open());
        // With Абакан current, one Down gives Ёлкино and two give Москва.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(state().cityName(), chosen);
        QCOMPARE(m_saves, 1);
        QTRY_VERIFY(!m_chooser->property("visible").toBool());
    }

    // Letters move the current row to the first city that begins with
    // them, in Cyrillic or Latin; Backspace takes one back; Return chooses.
    void typeToFind_data()
    {
        QTest::addColumn<QString>("typed"); // "<" is Backspace
        QTest::addColumn<QList<qint64>>("favorites");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        const QList<qint64> none;
        // Every row starts on row 0 because the current id is unlisted, so any other chosen city
        // shows the typed prefix moved the row.
        QTest::newRow("latin") << "om" << none << "om"
                               << "Омск";
        QTest::newRow("latin, long") << "moskva" << none << "moskva"
                                     << "Москва";
        QTest::newRow("kh for х") << "yakh" << none << "yakh"
                                  << "Яхрома";
        QTest::newRow("ё typed as е") << "елк" << none << "елк"
                                      << "Ёлкино";
        QTest::newRow("upper case") << "ОМ" << none << "ОМ"
                                    << "Омск";
        // No city starts with xyz, so row 0, Абакан, stays current.
        QTest::newRow("nothing found keeps the row") << "xyz" << none << "xyz"
                                                     << "Абакан";
        QTest::newRow("backspace") << "mx<" << none << "m"
                                   << "Москва";
        // Two Backspaces empty the prefix, then o alone finds Омск.
        QTest::newRow("backspace to a shorter match") << "ab<<o" << none << "o"
                                                      << "Омск";
        QTest::newRow("favourites first") << "я" << QList<qint64> { 4 } << "я"
                                          << "Яхрома";
        // With Яхрома a favourite at the top, a still finds Абакан below it.
        QTest::newRow("past the favourites") << "a" << QList<qint64> { 4 } << "a"
                                             << "Абакан";
    }

    void typeToFind()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, favorites);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        state().setFavorites(favorites);
        state().setCityId(99); // not listed: the first row is current
        // The model reads time from this fake clock, captured by reference, so the test controls
        // the gap between keys without waiting.
        qint64 now = 1000000;
        m_model->setClock([&now] { return now; });
        QVERIFY(openChooser());
        // '<' stands for Backspace; any other character is sent with its upper-case code as the
        // key and the character itself as the text, so Cyrillic letters reach the view as typed
        // text.
        for (const QChar c : typed) {
            if (c == u'<')
                QTest::keyClick(m_window.get(), Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key(c.toUpper().unicode()),
                    QString(c), Qt::NoModifier);
            // 200 per key stays under the one-second pause, so all keys build one prefix.
            now += 200;
        }
        // The item showing the typed prefix is searched under the popup's contentItem.
        auto *shownText
            = itemNamed(m_chooser->property("contentItem").value<QQuickItem *>(), "typedText");
        QVERIFY(shownText);
        QCOMPARE(shownText->property("text").toString(), shown);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(state().cityName(), chosen);
        QCOMPARE(m_saves, 1);
    }

    // A pause of more than a second starts a new prefix; the shown prefix
    // goes away after it.
    void typeToFindPause()
    {
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        qint64 now = 1000000;
        // The same fake clock as in typeToFind, so only the explicit step below counts as a pause.
        m_model->setClock([&now] { return now; });
        QVERIFY(openChooser());
        QTest::sendKeyEvent(
            QTest::Click, m_window.get(), Qt::Key_O, QStringLiteral("o"), Qt::NoModifier);
        QCOMPARE(list()->property("currentIndex").toInt(), 3); // Омск
        // 1500 exceeds the one-second pause, so m starts a new prefix instead of making "om".
        now += 1500;
        QTest::sendKeyEvent(
            QTest::Click, m_window.get(), Qt::Key_M, QStringLiteral("m"), Qt::NoModifier);
        QCOMPARE(list()->property("currentIndex").toInt(), 2); // Москва, not "om"
        QCOMPARE(m_model->typed(), QStringLiteral("m"));
        auto *prefix
            = itemNamed(m_chooser->property("contentItem").value<QQuickItem *>(), "typedPrefix");
        QVERIFY(prefix && prefix->isVisible());
        // This wait runs on real time, because the prefix is hidden by the view's own timer, not
        // by the fake clock.
        QTRY_VERIFY(!prefix->isVisible()); // the view's own second passes
        // Hiding also clears the model's typed prefix, yet the current row stays on Москва.
        QCOMPARE(m_model->typed(), QString());
        QCOMPARE(list()->property("currentIndex").toInt(), 2);
    }

    void closesWithoutChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("tap outside") << "outside";
    }

    void closesWithoutChange()
    {
        QFETCH(QString, how);
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        QVERIFY(openChooser());
        if (how == "ok") {
            auto *ok = itemNamed(list(), "okButton");
            QVERIFY(ok);
            QCOMPARE(ok->property("text").toString(), QStringLiteral("OK"));
            click(ok);
        } else if (how == "escape") {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            // A tap near the window's top-left corner, which the test expects to land outside the
            // popup.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(3, 3));
        }
        QTRY_VERIFY(!m_chooser->property("visible").toBool());
        // The expected name and id are the state's starting city, which nothing in this test sets,
        // so any change would show here.
        QCOMPARE(state().cityName(), QStringLiteral("Калининград (РФ)"));
        QCOMPARE(state().cityId(), 1);
        QCOMPARE(m_saves, 0);
        QCOMPARE(m_reloads, 0);
    }

    void frameAndFooter()
    {
        state().setCitiesCatalogue(cityCatalogueOf(smallCatalogue()));
        QVERIFY(openChooser());
        auto *background = m_chooser->property("background").value<QQuickItem *>();
        QCOMPARE(background->property("radius").toReal(), 20.0);
        QCOMPARE(
            background->property("border").value<QObject *>()->property("width").toReal(), 3.0);
        QCOMPARE(
            background->property("border").value<QObject *>()->property("color").value<QColor>(),
            Theme::blue());

        auto *bar = list()->findChild<QObject *>("cityScrollBar");
        QVERIFY(bar);
        QCOMPARE(bar->property("policy").toInt(), 2); // ScrollBar.AlwaysOn

        // The OK button comes 30 below the last entry, at the right.
        const QList<QQuickItem *> entries = itemsNamed(list(), "cityEntry");
        QCOMPARE(entries.size(), 5);
        auto *ok = itemNamed(list(), "okButton");
        QVERIFY(ok);
        const QRectF last
            = entries.constLast()->mapRectToScene(entries.constLast()->boundingRect());
        const QRectF button = ok->mapRectToScene(ok->boundingRect());
        // At least 30, so a larger gap is allowed; the failure message prints the actual gap.
        QVERIFY2(button.top() >= last.bottom() + 30,
            qPrintable(QString::number(button.top() - last.bottom())));
        // The right edges must match exactly.
        QCOMPARE(button.right(), last.right());
    }

    void largeCatalogueScrolls()
    {
        QJsonArray cities;
        for (int i = 1; i <= 500; ++i)
            cities.append(city(i, QStringLiteral("Город %1").arg(i, 3, 10, QLatin1Char('0'))));
        state().setCitiesCatalogue(cityCatalogueOf({ { "cities", cities } }));
        QVERIFY(openChooser());
        QCOMPARE(m_model->rowCount(), 500);
        // Only what is on screen is built.
        QVERIFY(itemsNamed(list(), "cityEntry").size() < 60);
        // The popup must fit inside the 500-high window rather than grow with its rows.
        QVERIFY(m_chooser->property("height").toReal() <= m_window->height());

        // The OK button is reached at the end of the list.
        QMetaObject::invokeMethod(list(), "positionViewAtEnd");
        // After positionViewAtEnd, called through the meta-object system, the OK button after the
        // last row must be built and visible before it is clicked.
        QTRY_VERIFY(itemNamed(list(), "okButton") && itemNamed(list(), "okButton")->isVisible());
        click(itemNamed(list(), "okButton"));
        QTRY_VERIFY(!m_chooser->property("visible").toBool());
    }

    void absentCatalogueOpensNothing()
    {
        QSignalSpy opened(m_model.get(), &CityChooserModel::opened);
        // No catalogue is set yet, so open() must fail.
        QVERIFY(!m_model->open());
        // A cities value that is a string rather than an array still yields no cities.
        state().setCitiesCatalogue(cityCatalogueOf({ { "cities", "no list" } }));
        QVERIFY(!m_model->open());
        // The opened signal is never emitted for a refused open.
        QCOMPARE(opened.size(), 0);
        QVERIFY(!m_chooser->property("visible").toBool());
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_saves, 0);
    }
};

QTEST_MAIN(TestCityChooser)
#include "tst_citychooser.moc"
