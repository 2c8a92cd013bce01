#include "app/global.h"
#include "app/log.h"
#include "app/shell.h"
#include "app/startup.h"
#include "home/homestate.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

namespace {

// Application information that arrives only when the test says so.
class ManualInfo : public AppInfoSource
{
public:
    QCoro::Task<std::optional<AppInfo>> fetch() override { co_return std::nullopt; }
};

QQuickItem *findItem(QQuickWindow *window, const char *name)
{
    return window->findChild<QQuickItem *>(QLatin1String(name));
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QQuickStyle::setStyle("Material"); }

    void init() { AppState::instance().resetForTesting(); }

    void startsHiddenAndTitled()
    {
        Shell shell;
        QQmlApplicationEngine engine;
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        QVERIFY(shell.load(engine));
        QQuickWindow *window = shell.window();
        QCOMPARE(window->title(), QStringLiteral("Прогноз погоды"));
        // The home page's start of life released the hold exactly once.
        QVERIFY(shell.startup().launchScreenReleased());
        QVERIFY(window->isVisible());
        QCOMPARE(shell.startup().myAppBuilds(), 1);
        auto *title = findItem(window, "titleText");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(),
                 QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)"));
        QVERIFY(lines.contains(QStringLiteral("-> Screen size: Size(560.0, 860.0)")));
        AppState::instance().setCityName("Омск");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Прогноз на 48 часов для г. Омск"));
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
        ManualInfo never;
        Shell shell({&never});
        QQmlApplicationEngine engine;
        QVERIFY(shell.load(engine));
        AppState::instance().setPrefsLoaded(prefs);
        AppState::instance().setPackageInfoLoaded(info);
        auto *area = findItem(shell.window(), "forecastArea");
        QVERIFY(area);
        QCOMPARE(area->isVisible(), prefs && info);
        QCOMPARE(shell.home().forecastShown(), prefs && info);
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
        Shell shell;
        QQmlApplicationEngine engine;
        QVERIFY(shell.load(engine));
        QQuickWindow *window = shell.window();
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->width(), qreal(size.width()));
        auto *panel = findItem(window, "legendPanel");
        QVERIFY(panel);
        QTRY_COMPARE(panel->isVisible(), legend);
        if (legend)
            QTRY_COMPARE(panel->width(), size.width() / 4.0);
        auto *column = findItem(window, "mainColumn");
        QTRY_COMPARE(column->width(), legend ? size.width() * 0.75 : qreal(size.width()));
    }

    void resizeMeasuresButFetchesNothing()
    {
        Shell shell;
        QQmlApplicationEngine engine;
        QVERIFY(shell.load(engine));
        AppState::instance().setPrefsLoaded(true);
        QTRY_VERIFY(AppState::instance().packageInfoLoaded());
        const int started = shell.home().retrievalsStarted();
        QStringList lines;
        LogTap tap([&](const QString &l) { lines << l; });
        shell.window()->resize(900, 500);
        QTRY_VERIFY(lines.contains(QStringLiteral("-> Screen size: Size(900.0, 500.0)")));
        QCOMPARE(shell.home().retrievalsStarted(), started);
        QCOMPARE(AppState::instance().sceenSize(), QSizeF(900, 500));
        lines.clear();
        shell.home().reload();
        QCOMPARE(lines.count(QStringLiteral("-> Screen size: Size(900.0, 500.0)")), 1);
        QCOMPARE(shell.home().retrievalsStarted(), started + 1);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
