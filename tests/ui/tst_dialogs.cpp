/*
 * Checks the About, gesture help and legend dialogs and the QuickText markup label inside one QML
 * window loaded from harnessQml, whose property aliases let dialog() reach each popup by name.
 * init gives every test a fresh AppState, Links and MarkupLinks, the latter two opening addresses
 * through m_launcher, and exposes all three to QML before loadData. cleanup deletes the engine,
 * and with it the window, before the objects QML was bound to. Rendered text is compared through
 * describe(), which turns a paragraph's run tree into one short string, while layout, focus,
 * cursor and link behaviour are checked on the live items with mouse and key events.
 */
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/links.h"
#include "markup/markuplinks.h"
#include "markup/paragraph.h"
#include "tests/fakelauncher.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Registers the statically linked Skyfold and Skyfold.Core modules so the imports in harnessQml
// resolve.
Q_IMPORT_QML_PLUGIN(Skyfold_CorePlugin)
Q_IMPORT_QML_PLUGIN(SkyfoldPlugin)

using namespace skyfold;

namespace {

// Each dialog is declared once and reached through its alias; aboutUnknown gets no version, and
// the QuickText holds one markdown link plus raw HTML tags, to check how each is shown.
const char harnessQml[] = R"qml(
import QtQuick
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

ApplicationWindow {
    width: 560
    height: 860
    visible: true
    property alias about: about
    property alias aboutUnknown: aboutUnknown
    property alias help: help
    property alias legend: legend
    property alias markup: markup

    AboutDialog { id: about; version: "1.2.3" }
    AboutDialog { id: aboutUnknown }
    GestureHelpDialog { id: help }
    LegendDialog { id: legend }
    QuickText {
        id: markup
        x: 10; y: 10; width: 300
        text: "Смотри [тут](mailto:abc) и <b>здесь</b>"
    }
}
)qml";

// The expected bold first line of the About text, ending in the site name taken from the same
// endpoints the fixture passes to the app objects.
QString aboutFirstLine(const Endpoints &endpoints)
{
    return QStringLiteral("Прогноз погоды на Северо-Западе РФ, республике Беларусь и республике "
                          "Польша по данным сайта ")
        + endpoints.siteName();
}

// A run tree in short: leaves as 'text'[w700,i,u,s,#argb], groups {...},
// links <'text' -> target>[...].
QString describe(const StyledRun &run)
{
    // Children are described first, depth first, and joined below according to this run's kind.
    QStringList parts;
    for (const StyledRun &child : run.children)
        parts << describe(child);
    QString style;
    // Only runs with a style get a bracket: weight first, then i, u or s, then the colour.
    if (run.style) {
        QStringList f { QStringLiteral("w%1").arg(run.style->weight) };
        if (run.style->italic)
            f << QStringLiteral("i");
        if (run.style->decoration == TextDecoration::Underline)
            f << QStringLiteral("u");
        if (run.style->decoration == TextDecoration::LineThrough)
            f << QStringLiteral("s");
        // A missing colour becomes 0, printed as #00000000, so an unset colour is told apart from
        // black, #ff000000.
        f << QColor::fromRgba(run.style->color.value_or(0)).name(QColor::HexArgb);
        style = QLatin1Char('[') + f.join(u',') + QLatin1Char(']');
    }
    // For example, a label leaf then a link gives 'E-Mail: '[w400,#ff000000] <'x' ->
    // mailto:x>[w400,u,#ff2196f3]; a Root joins its parts with spaces and no braces, a Group wraps
    // them in braces.
    switch (run.kind) {
    case StyledRun::Kind::Root:
        return parts.join(u' ');
    case StyledRun::Kind::Group:
        return QLatin1Char('{') + parts.join(u' ') + QLatin1Char('}');
    case StyledRun::Kind::Leaf:
        return QLatin1Char('\'') + run.text + QLatin1Char('\'') + style;
    case StyledRun::Kind::Link:
        return QStringLiteral("<'%1' -> %2>").arg(run.text, run.target) + style;
    }
    // Reached only for a kind outside the four handled above.
    return {};
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

    const Endpoints m_endpoints = defaultEndpoints();
    // Records each URL it is asked to open; answer makes an open be refused or throw.
    FakeLauncher m_launcher;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Links> m_links;
    std::unique_ptr<MarkupLinks> m_markupLinks;
    // Owned by the test and deleted in cleanup; the window below is the engine's root object and
    // goes with it.
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    // Reads the window alias with that name, such as "about", and returns the popup it points to.
    QObject *dialog(const char *name) { return m_window->property(name).value<QObject *>(); }

    // Finds a descendant by objectName; a miss logs a warning naming it and returns nullptr, which
    // the QVERIFY that follows then reports.
    QQuickItem *item(QObject *parent, const char *name)
    {
        auto *found = parent->findChild<QQuickItem *>(QLatin1String(name));
        if (!found)
            qWarning("no item %s", name);
        return found;
    }

    // Calls the popup's open() and waits, for qWaitFor's default time, until opened turns true.
    bool open(QObject *popup)
    {
        QMetaObject::invokeMethod(popup, "open");
        return QTest::qWaitFor([&] { return popup->property("opened").toBool(); });
    }

    const RunParagraph *paragraphOf(QQuickItem *text)
    {
        // A QuickText carries its paragraph; a link row is a RichLabel with one.
        QObject *p = text->property("paragraph").value<QObject *>();
        // qobject_cast yields nullptr when the property is unset or not a RunParagraph, which
        // runsOf prints as "no paragraph".
        return qobject_cast<RunParagraph *>(p);
    }

    QString runsOf(QQuickItem *text)
    {
        const RunParagraph *p = paragraphOf(text);
        return p ? describe(p->runs()) : QStringLiteral("no paragraph");
    }

    // The scene position of the middle of a label's first link.
    std::optional<QPoint> linkPoint(QQuickItem *label)
    {
        // Scans the label's middle line in 2-pixel steps, asking the QML linkAt for each x; at the
        // first hit it returns a point 10 pixels further right, so the tap lands inside the link
        // rather than on its edge, and nullopt when no x hits a link.
        const qreal y = label->height() / 2;
        for (qreal x = 0; x < label->width(); x += 2) {
            QString link;
            QMetaObject::invokeMethod(
                label, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
            if (!link.isEmpty())
                return label->mapToScene(QPointF(x + 10, y)).toPoint();
        }
        return std::nullopt;
    }

    QQuickItem *labelOf(QQuickItem *quickText)
    {
        return quickText->property("label").value<QQuickItem *>();
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void init()
    {
        // The launcher is replaced, so its record of opened URLs and its answer start over in
        // every test.
        m_launcher = FakeLauncher();
        m_state = std::make_unique<AppState>(m_endpoints);
        m_links = std::make_unique<Links>(m_endpoints, m_launcher);
        m_markupLinks = std::make_unique<MarkupLinks>(m_launcher);
        m_engine = new QQmlApplicationEngine;
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // All three objects are exposed before loadData, so the dialogs' bindings find them when
        // first evaluated.
        AppState::provide(*m_engine, *m_state);
        Links::provide(*m_engine, *m_links);
        MarkupLinks::provide(*m_engine, *m_markupLinks);
        // A failed load leaves rootObjects() empty, which is what the next check catches.
        m_engine->loadData(harnessQml);
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // Deleting the engine destroys the window and its dialogs before the objects they were
        // bound to; m_launcher is left for init to replace.
        delete m_engine;
        m_engine = nullptr;
        m_links.reset();
        m_markupLinks.reset();
        m_state.reset();
    }

    void aboutContent()
    {
        QObject *about = dialog("about");
        QVERIFY(open(about));
        auto *column = item(about, "aboutColumn");
        auto *qr = item(about, "qrCode");
        auto *text = item(about, "aboutText");
        auto *email = item(about, "emailRow");
        auto *web = item(about, "webRow");
        auto *download = item(about, "downloadRow");
        auto *ok = item(about, "okButton");
        QVERIFY(column && qr && text && email && web && download && ok);
        // Polls until layout has moved the OK button off the top before any position is compared.
        QTRY_VERIFY(ok->y() > 0);

        // Order and gaps, top to bottom.
        QCOMPARE(qr->y(), 20.0);
        QCOMPARE(qr->size(), QSizeF(256, 256));
        // The QR code is centred: its middle equals half the column width.
        QCOMPARE(qr->x() + qr->width() / 2, column->width() / 2);
        QCOMPARE(qr->property("source").toUrl(),
            QUrl(QStringLiteral("qrc:/assets/images/qrcode-transp.png")));
        // Gaps top to bottom: 20 above the QR code, 20 below it, 20 under the text, none between
        // the three link rows, 20 above OK.
        QCOMPARE(text->y(), qr->y() + 256 + 20);
        QCOMPARE(text->x(), 0.0);
        QCOMPARE(email->y(), text->y() + text->height() + 20);
        QCOMPARE(web->y(), email->y() + email->height());
        QCOMPARE(download->y(), web->y() + web->height());
        QCOMPARE(ok->y(), download->y() + download->height() + 20);
        QCOMPARE(ok->x() + ok->width(), column->width());
        QCOMPARE(ok->property("text").toString(), QStringLiteral("OK"));

        // The first line bold throughout, the rest in the dialog's own style;
        // the base colour is the dialog's text colour.
        const QString base = labelOf(text)->property("color").value<QColor>().name(QColor::HexArgb);
        QCOMPARE(runsOf(text),
            QStringLiteral("{'%1'[w700,%2]} '\n\nВерсия 1.2.3\n© 2026 Skyfold'[w400,%2]")
                .arg(aboutFirstLine(m_endpoints), base));
        // The label uses the dialog's font, not one of its own.
        QCOMPARE(
            labelOf(text)->property("font").value<QFont>(), about->property("font").value<QFont>());

        // Link rows: a black label, then the address in Blue 500, underlined.
        const QString email_ = m_endpoints.contactEmail();
        // The email target gets a mailto: prefix; the web and download targets are the shown
        // address itself.
        QCOMPARE(runsOf(email),
            QStringLiteral("'E-Mail: '[w400,#ff000000] <'%1' -> mailto:%1>[w400,u,#ff2196f3]")
                .arg(email_));
        QCOMPARE(runsOf(web),
            QStringLiteral("'Web-версия: '[w400,#ff000000] <'%1' -> %1>[w400,u,#ff2196f3]")
                .arg(m_endpoints.webVersionAbout()));
        QCOMPARE(runsOf(download),
            QStringLiteral("'Загрузить: '[w400,#ff000000] <'%1' -> %1>[w400,u,#ff2196f3]")
                .arg(m_endpoints.downloadPageAbout()));
        // The web address must be an absolute https URL ending in a slash, and the download
        // address must end in /skyfold/.
        QVERIFY(m_endpoints.webVersionAbout().startsWith(QStringLiteral("https://")));
        QVERIFY(m_endpoints.webVersionAbout().endsWith(u'/'));
        QVERIFY(m_endpoints.downloadPageAbout().endsWith(QStringLiteral("/skyfold/")));

        // Framed by the shared dialog shape.
        auto *frame = about->property("background").value<QQuickItem *>();
        QCOMPARE(frame->property("radius").toReal(), 20.0);
        QCOMPARE(frame->property("border").value<QObject *>()->property("width").toReal(), 3.0);
        QCOMPARE(frame->property("border").value<QObject *>()->property("color").value<QColor>(),
            QColor(0x21, 0x96, 0xF3));
    }

    void aboutVersionUnknownUntilRead()
    {
        QObject *about = dialog("aboutUnknown");
        QVERIFY(open(about));
        // Without a version the text still has a version line, reading Unknown.
        QVERIFY(runsOf(item(about, "aboutText")).contains(QStringLiteral("Версия Unknown\n")));
    }

    // A tap on an address opens it and leaves the dialog as it was; a refusal
    // ends as one unhandled error on the console.
    void aboutLinks()
    {
        QObject *about = dialog("about");
        QVERIFY(open(about));
        auto *email = item(about, "emailRow");
        auto *web = item(about, "webRow");
        // Waits until the rows have a height before scanning them for links.
        QTRY_VERIFY(email->height() > 0);
        const auto emailAt = linkPoint(email);
        const auto webAt = linkPoint(web);
        QVERIFY(emailAt && webAt);

        QTest::mouseMove(m_window, *emailAt);
        // Over the link the window cursor becomes a pointing hand; 2 pixels from the row's left
        // edge, over the plain label text, it must change back.
        QTRY_COMPARE(m_window->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(m_window, email->mapToScene(QPointF(2, email->height() / 2)).toPoint());
        QTRY_VERIFY(m_window->cursor().shape() != Qt::PointingHandCursor);

        QStringList logged;
        // The tap lives until the end of the test, so it catches console lines from both clicks.
        LogTap tap([&](const QString &line) { logged << line; });
        QTest::mouseClick(m_window, Qt::LeftButton, {}, *emailAt);
        QCOMPARE(m_launcher.opened,
            QList<QUrl> { QUrl(QStringLiteral("mailto:") + m_endpoints.contactEmail()) });
        // A successful open logs nothing.
        QVERIFY(logged.isEmpty());

        // With Refused the launcher still records the URL, but exactly one unhandled-error line is
        // logged and the dialog stays open.
        m_launcher.answer = FakeLauncher::Answer::Refused;
        QTest::mouseClick(m_window, Qt::LeftButton, {}, *webAt);
        QCOMPARE(m_launcher.opened.size(), 2);
        QCOMPARE(m_launcher.opened.last(), QUrl(m_endpoints.webVersionAbout()));
        QCOMPARE(logged,
            QStringList { QStringLiteral("Unhandled Exception: Could not launch ")
                + m_endpoints.webVersionAbout() });
        QVERIFY(about->property("visible").toBool());
    }

    // Without a mouse: the box takes the focus on its OK, Tab walks the three
    // links in their order and Return opens the one that has the focus.
    void aboutLinksByKeys()
    {
        QObject *about = dialog("about");
        QVERIFY(open(about));
        // Opening the box puts the focus on OK first.
        QTRY_VERIFY(item(about, "okButton")->hasActiveFocus());
        // Each Tab must move focus to the next row's linkAccessible item, and Return there opens
        // that row's address, so three URLs are recorded in row order.
        for (const char *row : { "emailRow", "webRow", "downloadRow" }) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QQuickItem *link = item(item(about, row), "linkAccessible");
            QTRY_VERIFY2(link->hasActiveFocus(), row);
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QCOMPARE(m_launcher.opened,
            (QList<QUrl> { QUrl(QStringLiteral("mailto:") + m_endpoints.contactEmail()),
                QUrl(m_endpoints.webVersionAbout()), QUrl(m_endpoints.downloadPageAbout()) }));
        // Tab goes round to OK, and Return on it closes the box.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(item(about, "okButton")->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!about->property("visible").toBool());
    }

    void gestureHelpContent()
    {
        QObject *help = dialog("help");
        QVERIFY(open(help));
        auto *column = item(help, "helpColumn");
        auto *picture = item(help, "infoPicture");
        auto *title = item(help, "helpTitle");
        QVERIFY(column && picture && title);
        // Polls until layout has placed the OK button before positions are compared.
        QTRY_VERIFY(item(help, "okButton")->y() > 0);

        QCOMPARE(picture->y(), 20.0);
        QCOMPARE(picture->size(), QSizeF(64, 64));
        // The picture is centred: its left edge plus half of 64 equals half the column width.
        QCOMPARE(picture->x() + 32, column->width() / 2);
        QCOMPARE(picture->property("source").toUrl(),
            QUrl(QStringLiteral("qrc:/assets/images/info.png")));
        // The title sits 5 below the 64-high picture.
        QCOMPARE(title->y(), picture->y() + 64 + 5);
        QCOMPARE(title->property("text").toString(), QStringLiteral("СПАВКА ПО ЖЕСТАМ"));
        QCOMPARE(labelOf(title)->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
        QCOMPARE(title->x() + title->width() / 2, column->width() / 2);

        const QStringList gestures { QStringLiteral("Двойной тап по прогнозу"),
            QStringLiteral("Свайп вниз двумя пальцами"), QStringLiteral("Свайп влево"),
            QStringLiteral("Свайп вправо"), QStringLiteral("Щипок двумя пальцами") };
        const QStringList meanings { QStringLiteral(" - убрать/показать легенду"),
            QStringLiteral(" - обновить прогноз погоды"),
            QStringLiteral(" - предыдущий город из списка избранных"),
            QStringLiteral(" - следующий город из списка избранных"),
            QStringLiteral(" - увеличить/уменьшить график прогноза погоды") };
        // Gap above each gesture line: 20 under the title, then 15, 15, 5 and 15 between lines.
        const int gapsBefore[] = { 20, 15, 15, 5, 15 };
        QQuickItem *previous = title;
        for (int i = 0; i < 5; ++i) {
            // Lines are named helpLine1 to helpLine5; toLatin1 gives the char pointer that item()
            // takes.
            auto *line = item(help, QStringLiteral("helpLine%1").arg(i + 1).toLatin1());
            QVERIFY(line);
            // The source text is markdown with the gesture between double asterisks, and its runs
            // must come out as a bold group followed by one w400 leaf.
            QCOMPARE(line->property("text").toString(),
                QStringLiteral("**%1**%2").arg(gestures[i], meanings[i]));
            QCOMPARE(line->y(), previous->y() + previous->height() + gapsBefore[i]);
            QCOMPARE(line->x(), 0.0);
            QCOMPARE(labelOf(line)->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
            const QString base
                = labelOf(line)->property("color").value<QColor>().name(QColor::HexArgb);
            QCOMPARE(runsOf(line),
                QStringLiteral("{'%1'[w700,%3]} '%2'[w400,%3]")
                    .arg(gestures[i], meanings[i], base));
            previous = line;
        }
        // A second part names the mouse and keyboard ways, below the lines
        // as written.
        auto *desktopTitle = item(help, "desktopTitle");
        QVERIFY(desktopTitle);
        QCOMPARE(desktopTitle->y(), previous->y() + previous->height() + 20);
        QList<QQuickItem *> desktopLines; // made by a Repeater: the column's items
        for (QQuickItem *child : column->childItems())
            if (child->objectName() == QLatin1String("desktopLine"))
                desktopLines << child;
        // Nine lines must carry eleven key names, so at least one line names more than one key.
        QCOMPARE(desktopLines.size(), 9);
        std::sort(desktopLines.begin(), desktopLines.end(),
            [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList desktopTexts;
        for (QQuickItem *line : std::as_const(desktopLines)) {
            QVERIFY(line->y() > desktopTitle->y());
            desktopTexts << line->property("text").toString();
        }
        // Each key only has to appear somewhere in the joined text, in bold markdown, so which
        // line holds which key is not fixed.
        for (const char *key : { "**F5**", "**Ctrl+D**", "**Ctrl + колесо мыши**", "**F10**",
                 "**Влево/Вправо**", "**Двойной щелчок по прогнозу**", "**В выборе города**",
                 "**Shift+Влево/Вправо**", "**PgUp/PgDn**", "**Home/End**", "**Esc**" })
            QVERIFY2(desktopTexts.join('\n').contains(QString::fromUtf8(key)),
                qPrintable(desktopTexts.join('\n')));
        previous = desktopLines.last();
        auto *ok = item(help, "okButton");
        // OK sits 20 below the last desktop line and flush right.
        QCOMPARE(ok->y(), previous->y() + previous->height() + 20);
        QCOMPARE(ok->x() + ok->width(), column->width());
        auto *frame = help->property("background").value<QQuickItem *>();
        QCOMPARE(frame->property("radius").toReal(), 20.0);
    }

    // Each dialog closes by its button or tap, by Escape, and by a tap on
    // the dimmed area outside it.
    void closing_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("how");
        // Three rows per dialog, named like "about escape", nine in all.
        for (const char *name : { "about", "help", "legend" }) {
            QTest::addRow("%s escape", name) << QByteArray(name) << QStringLiteral("escape");
            QTest::addRow("%s outside", name) << QByteArray(name) << QStringLiteral("outside");
            QTest::addRow("%s own", name) << QByteArray(name) << QStringLiteral("own");
        }
    }

    void closing()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, how);
        QObject *popup = dialog(name.constData());
        QVERIFY(open(popup));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(m_window, Qt::Key_Escape);
        } else if (how == QLatin1String("outside")) {
            // (5, height - 5) is near the window's bottom-left corner, where the tap is expected
            // to miss every dialog.
            QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        } else if (name == "legend") {
            QTest::mouseClick(m_window, Qt::LeftButton, {},
                QPoint(m_window->width() / 2, m_window->height() / 2));
        } else {
            auto *ok = item(popup, "okButton");
            // Polls until layout has placed the button before its centre is computed.
            QTRY_VERIFY(ok->y() > 0);
            QTest::mouseClick(m_window, Qt::LeftButton, {},
                ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        }
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    void legend()
    {
        QObject *legend = dialog("legend");
        QVERIFY(open(legend));
        auto *frame = legend->property("background").value<QQuickItem *>();
        QCOMPARE(frame->property("color").value<QColor>(), QColor(0xFD, 0xF9, 0xEE));
        QCOMPARE(frame->property("radius").toReal(), 0.0);
        QCOMPARE(frame->property("border").value<QObject *>()->property("width").toReal(), 1.0);
        QCOMPARE(frame->property("border").value<QObject *>()->property("color").value<QColor>(),
            QColor(Qt::black));
        // Five on every side.
        for (const char *side : { "leftPadding", "rightPadding", "topPadding", "bottomPadding" })
            QCOMPARE(legend->property(side).toReal(), 5.0);

        auto *viewer = item(legend, "legendViewer");
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->width() > 0);
        // Stretched to its box, but the box has the legend's proportions.
        const QSize legendSize = QImage(":/assets/images/leg_um_ru_cbase_256.png").size();
        QVERIFY(!legendSize.isEmpty());
        // Width over height must match the image's ratio within 0.01; the failure message prints
        // the viewer's size.
        QVERIFY2(qAbs(viewer->width() / viewer->height()
                     - double(legendSize.width()) / legendSize.height())
                < 0.01,
            qPrintable(QStringLiteral("%1x%2").arg(viewer->width()).arg(viewer->height())));
        const QPoint centre
            = viewer->mapToScene(QPointF(viewer->width() / 2, viewer->height() / 2)).toPoint();
        // Twenty Ctrl+wheel notches of 120 each are sent straight to the window at the viewer's
        // centre, more than the zoom can take, so it must stop at its cap.
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(centre, m_window->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &wheel);
        }
        QTRY_COMPARE(viewer->property("zoom").toReal(), 2.0); // no further than twice

        // A tap closes it while zoomed; the next opening starts unzoomed.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(!legend->property("visible").toBool());
        QVERIFY(open(legend));
        // Not polled: zoom must already be back at 1 when open() reports the popup opened.
        QCOMPARE(viewer->property("zoom").toReal(), 1.0);
    }

    // Markup links open through the parser's own opener: a failure is two
    // console lines and the paragraph stays as it was.
    void markupLinks()
    {
        auto *quickText = m_window->property("markup").value<QQuickItem *>();
        QVERIFY(quickText);
        auto *label = labelOf(quickText);
        // The raw <b> tags are escaped in the label's rich text, so they show as literal text, not
        // as bold.
        QVERIFY(label->property("text").toString().contains(
            QStringLiteral("&lt;b&gt;здесь&lt;/b&gt;")));
        const auto at = linkPoint(label);
        QVERIFY(at);
        // The pointer shows which words a tap opens.
        QTest::mouseMove(m_window, *at);
        QTRY_COMPARE(m_window->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(m_window, label->mapToScene(QPointF(2, label->height() / 2)).toPoint());
        QTRY_VERIFY(m_window->cursor().shape() != Qt::PointingHandCursor);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, *at);
        QCOMPARE(m_launcher.opened, QList<QUrl> { QUrl(QStringLiteral("mailto:abc")) });

        // With Throws the failure is logged as two lines: the Quick Text error naming the URL,
        // then the exception's message.
        m_launcher.answer = FakeLauncher::Answer::Throws;
        const QString before = label->property("text").toString();
        QStringList logged;
        LogTap tap([&](const QString &line) { logged << line; });
        QTest::mouseClick(m_window, Qt::LeftButton, {}, *at);
        QCOMPARE(logged,
            (QStringList { QStringLiteral("[Quick Text] Error launching URL: mailto:abc"),
                QStringLiteral("PlatformException: no handler for the address") }));
        // The label text must equal the text read before the failing tap.
        QCOMPARE(label->property("text").toString(), before);
    }

    void quickTextLayout()
    {
        auto *quickText = m_window->property("markup").value<QQuickItem *>();
        auto *label = labelOf(quickText);
        QVERIFY(label->clip());
        QCOMPARE(label->property("wrapMode").toInt(), 4 /* Text.Wrap */);
        QCOMPARE(label->property("maximumLineCount").toInt(), INT_MAX);
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::RichText));
        // No alignment given: the start of the reading direction.
        QCOMPARE(label->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
        // A narrow width wraps onto more lines instead of cutting the text.
        const qreal oneLine = label->implicitHeight();
        // Compared with the implicit height at the starting width of 300, a width of 60 must need
        // more than twice as much height; the QuickText's own implicit height follows its label's.
        quickText->setWidth(60);
        QTRY_VERIFY(label->implicitHeight() > 2 * oneLine);
        QCOMPARE(quickText->implicitHeight(), label->implicitHeight());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
