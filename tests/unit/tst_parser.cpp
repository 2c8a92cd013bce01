/*
 * Tests the markup parser, which turns text with **bold**, *italic*, _underline_, ~line-through~
 * and [label](target) into a StyledRun tree, and the link launching that goes with it. Most checks
 * render a tree to one line with describe() and compare strings. Two independent references are
 * rendered into the same notation by describeNodes: matches an ECMAScript engine recorded in a
 * fixture, and a plain global search with the same pattern (referenceParse). Any disagreement
 * therefore shows up as differing text. Other tests check toRichText's HTML through QTextDocument,
 * hex colours, very large inputs, and how refused or failing launches are logged through
 * FakeLauncher and LogTap.
 */
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/log.h"
#include "home/catalogue.h"
#include "home/links.h"
#include "home/mainmenu.h"
#include "markup/constants.h"
#include "markup/markuplinks.h"
#include "markup/paragraph.h"
#include "markup/parser.h"
#include "tests/fakelauncher.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace skyfold;

namespace {

// The base colour differs from the black that the parser uses for unknown colour names, so that a
// set black still shows up as #ff000000 in flags.
constexpr QRgb baseColor = 0xFF123456; // not black, so that a set black shows

TextStyle baseStyle()
{
    TextStyle style;
    style.color = baseColor;
    return style;
}

// Escapes the four line terminators so each description stays on one line and the terminators can
// be told apart. For example, a newline becomes a backslash and n, and the whole text is wrapped
// in single quotes.
QString quoted(QString text)
{
    text.replace(u'\n', QLatin1String("\\n"));
    text.replace(u'\r', QLatin1String("\\r"));
    text.replace(QChar(0x2028), QLatin1String("\\u2028"));
    text.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// "[b,i,u,#ff000000]": what differs from the base style.
QString flags(const TextStyle &style)
{
    // Weight 700 prints as b, and any other weight except 400 prints as w plus the number.
    // Underline and line-through cannot appear together, because decoration holds one value.
    QStringList f;
    if (style.weight != 400)
        f << (style.weight == 700 ? QStringLiteral("b") : QStringLiteral("w%1").arg(style.weight));
    if (style.italic)
        f << QStringLiteral("i");
    if (style.decoration == TextDecoration::Underline)
        f << QStringLiteral("u");
    if (style.decoration == TextDecoration::LineThrough)
        f << QStringLiteral("s");
    // A colour equal to the base is left out, and no colour at all prints as nocolor. For example,
    // bold red underline gives [b,u,#fff44336].
    if (style.color != baseColor)
        f << (style.color ? QColor::fromRgba(*style.color).name(QColor::HexArgb)
                          : QStringLiteral("nocolor"));
    return f.isEmpty() ? QString() : QLatin1Char('[') + f.join(u',') + QLatin1Char(']');
}

// A run tree as one line: leaves 'text'[flags], groups {...}, links
// <'label' -> target>[flags]. Also checks what every run kind must carry.
QString describe(const StyledRun &run)
{
    // Children are described first, so the recursion covers the whole tree before this run's own
    // kind is printed.
    QStringList parts;
    for (const StyledRun &child : run.children)
        parts << describe(child);
    switch (run.kind) {
    case StyledRun::Kind::Root:
        return parts.join(u' ');
    case StyledRun::Kind::Group:
        // A group must carry neither style nor text. A broken run is returned as a marker string
        // instead of failing here, so the comparison shows where it sits.
        if (run.style || !run.text.isEmpty())
            return QStringLiteral("BAD GROUP");
        return QLatin1Char('{') + parts.join(u' ') + QLatin1Char('}');
    case StyledRun::Kind::Leaf:
        // A leaf needs a style and must have no children and no target.
        if (!run.style || !run.children.empty() || !run.target.isEmpty())
            return QStringLiteral("BAD LEAF");
        return quoted(run.text) + flags(*run.style);
    case StyledRun::Kind::Link:
        if (!run.style || run.target.isEmpty())
            return QStringLiteral("BAD LINK");
        // A link prints its target and style, and its label as a single quoted text.
        return QLatin1Char('<') + quoted(run.text) + QStringLiteral(" -> ") + run.target
            + QLatin1Char('>') + flags(*run.style);
    }
    // Reached only for a kind value outside the four cases.
    return {};
}

// Parses with the test base colour set, so that flags prints only what markup changed.
QString parsed(const QString &markup)
{
    Parser parser;
    parser.baseStyle = baseStyle();
    return describe(parser.parseText(markup));
}

// The matching structure of a text, independent of our parser: what an
// ECMAScript engine found (from the fixture) or what a plain search with the
// pattern finds.
struct Node
{
    // Used only when kind is 0; otherwise the node's content is in children, or in label and
    // target for a link.
    QString text; // a plain stretch when kind is 0
    char kind = 0; // 'b', 'i', 'u', 's' or 'a'
    QString target;
    QString label;
    QList<Node> children;
};

Node plain(const QString &text)
{
    Node node;
    node.text = text;
    return node;
}

// Computes the expected rendering by styling each node from a copy of the inherited style.
// Underline and line-through overwrite each other, so the innermost one wins. For 'a',
// classifyTarget decides the result: a link gets blue and underline with its label printed
// literally; otherwise the children are grouped, coloured unless the target is plain.
QString describeNodes(const QList<Node> &nodes, const TextStyle &style)
{
    QStringList parts;
    for (const Node &node : nodes) {
        TextStyle inner = style;
        switch (node.kind) {
        case 0:
            parts << quoted(node.text) + flags(style);
            // continue skips the group braces added after the switch, since plain text is a leaf.
            continue;
        case 'b':
            inner.weight = 700;
            break;
        case 'i':
            inner.italic = true;
            break;
        case 'u':
            inner.decoration = TextDecoration::Underline;
            break;
        case 's':
            inner.decoration = TextDecoration::LineThrough;
            break;
        case 'a': {
            const Parser::Target t = Parser::classifyTarget(node.target);
            if (t.isLink) {
                inner.color = markupLinkBlue;
                inner.decoration = TextDecoration::Underline;
                parts << QLatin1Char('<') + quoted(node.label) + QStringLiteral(" -> ")
                        + node.target + QLatin1Char('>') + flags(inner);
                // A link's label is printed as given, never styled further, matching "link label
                // is literal".
                continue;
            }
            if (!t.isPlain)
                inner.color = t.color;
            break;
        }
        }
        parts << QLatin1Char('{') + describeNodes(node.children, inner) + QLatin1Char('}');
    }
    return parts.join(u' ');
}

// Objects with "t" are plain text. The others take their kind from the first character of "k",
// carry an optional label and target, and nest their children under "c".
QList<Node> fromJson(const QJsonArray &array)
{
    QList<Node> nodes;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        Node node;
        if (o.contains(QLatin1String("t"))) {
            node.text = o.value(QLatin1String("t")).toString();
        } else {
            node.kind = char(o.value(QLatin1String("k")).toString().at(0).toLatin1());
            node.label = o.value(QLatin1String("label")).toString();
            node.target = o.value(QLatin1String("target")).toString();
            node.children = fromJson(o.value(QLatin1String("c")).toArray());
        }
        nodes << node;
    }
    return nodes;
}

// The plain way: one global search over each stretch, no shortcuts.
QList<Node> referenceParse(const QString &text)
{
    // Alternatives are tried left to right, so ** wins over *. Bodies are lazy and exclude the
    // four line terminators. A target is either # with 6 or 8 hex digits, or letters and :/.-_
    // only, so a digit such as in red1 fails. Groups 1, 3, 5, 7 and 9 are the whole forms, the
    // group after each is its inside, and 10 and 11 are the link's label and target.
    static const QRegularExpression re(QStringLiteral(
        R"re((\*\*([^\n\r\x{2028}\x{2029}]*?)\*\*)|(\*([^\n\r\x{2028}\x{2029}]*?)\*)|(_([^\n\r\x{2028}\x{2029}]*?)_)|(~([^\n\r\x{2028}\x{2029}]*?)~)|(\[([^\n\r\x{2028}\x{2029}]*?)\]\(((#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{8}))|[a-zA-Z:/.\-_]+)\)))re"));
    QList<Node> nodes;
    qsizetype cursor = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between the previous match and this one becomes a plain node.
        if (m.capturedStart() > cursor)
            nodes << plain(text.mid(cursor, m.capturedStart() - cursor));
        Node node;
        // The first form that took part in the match sets the kind. Its inside is searched again
        // recursively, which also gives a colour label its nested markup.
        for (const auto &[group, kind] :
            { std::pair { 1, 'b' }, { 3, 'i' }, { 5, 'u' }, { 7, 's' }, { 9, 'a' } }) {
            if (m.capturedStart(group) >= 0) {
                node.kind = kind;
                node.children = referenceParse(m.captured(group + 1));
                break;
            }
        }
        // Empty unless the match was a link form.
        node.label = m.captured(10);
        node.target = m.captured(11);
        nodes << node;
        // globalMatch never overlaps matches, so the scan resumes right after this one.
        cursor = m.capturedEnd();
    }
    // Whatever follows the last match is plain.
    if (cursor < text.size())
        nodes << plain(text.mid(cursor));
    return nodes;
}

// bounded's upper limit is exclusive, so every character in the alphabet can be drawn.
QString randomText(QRandomGenerator &random, int length, QStringView alphabet)
{
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// Every character of the input is either shown or a marker: the texts of
// all leaves and links, in order, form a subsequence of the input.
bool isSubsequence(const StyledRun &root, const QString &input)
{
    // Scans the input greedily with indexOf: each shown character must appear at or after the
    // position just past the previous one. A run's own text is visited before its children,
    // keeping document order.
    qsizetype at = 0;
    bool ok = true;
    // std::function lets the lambda call itself for the nested runs.
    std::function<void(const StyledRun &)> walk = [&](const StyledRun &run) {
        for (const QChar c : run.text) {
            at = input.indexOf(c, at);
            // The return only leaves this run's loop; ok stays false, and the remaining walk
            // cannot change that.
            if (at < 0) {
                ok = false;
                return;
            }
            ++at;
        }
        for (const StyledRun &child : run.children)
            walk(child);
    };
    walk(root);
    return ok;
}

// How a link task ended: "no error" or the error's message.
QString failure(QCoro::Task<> task)
{
    // An empty outcome means the task has not finished, which is why the wait below tests for a
    // non-empty string.
    QString outcome;
    // The wrapper coroutine awaits the task and records either "no error" or the exception text,
    // turning a thrown failure into a comparable string.
    auto watcher = [](QCoro::Task<> t, QString &out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
            out = QStringLiteral("no error");
        } catch (const std::exception &e) {
            out = QString::fromUtf8(e.what());
        }
    }(std::move(task), outcome);
    // qWaitFor keeps the event loop running with its default timeout; a task that never finishes
    // reports "still running" instead of hanging the test.
    if (!QTest::qWaitFor([&] { return !outcome.isEmpty(); }))
        return QStringLiteral("still running");
    return outcome;
}

} // namespace

// Covers the colour table, markup parsing against fixed rows and two references, hex colours, very
// large texts, rich text output, and launching links through a FakeLauncher.
class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void colorTable()
    {
        QCOMPARE(skyfold::colorTable.size(), size_t(60));
        // The map has as many entries as the table, so no name appears twice.
        QCOMPARE(colorMap().size(), 60); // no name twice
        QCOMPARE(colorMap().value(QStringLiteral("red")), QRgb(0xFFF44336));
        QCOMPARE(colorMap().value(QStringLiteral("blue")), QRgb(0xFF2196F3));
        QCOMPARE(colorMap().value(QStringLiteral("darkGreenAccent")), QRgb(0xFF76FF03));
        QCOMPARE(colorMap().value(QStringLiteral("lightGrey")), QRgb(0xFFF5F5F5));
        QCOMPARE(colorMap().value(QStringLiteral("darkGrey")), QRgb(0xFF424242));
        QCOMPARE(colorMap().value(QStringLiteral("white")), QRgb(0xFFFFFFFF));
        // Lookups are exact: a different case or a trailing space finds nothing.
        QVERIFY(!colorMap().contains(QStringLiteral("Red")));
        QVERIFY(!colorMap().contains(QStringLiteral("lightGreenAccent ")));
    }

    // Each row gives markup and its expected tree in describe's notation.
    void parseText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("runs");
        const auto row = [](const char *name, const QString &markup, const QString &runs) {
            QTest::newRow(name) << markup << runs;
        };
        const QString ls = QString(QChar(0x2028));
        const QString ps = QString(QChar(0x2029));

        row("empty", "", "");
        row("plain", "Прогноз погоды", "'Прогноз погоды'");
        row("bold", "**a**", "{'a'[b]}");
        row("italic", "x *a* y", "'x ' {'a'[i]} ' y'");
        row("underline", "_a_", "{'a'[u]}");
        row("line-through", "~a~", "{'a'[s]}");
        row("nested", "**a _b_ c**", "{'a '[b] {'b'[b,u]} ' c'[b]}");
        row("inner decoration replaces", "~_x_~", "{{'x'[u]}}");
        row("underscores inside words", "a_b_c", "'a' {'b'[u]} 'c'");
        // "**" matches the single-asterisk form with an empty body, giving an empty group before
        // the text.
        row("unclosed bold", "**abc", "{} 'abc'");
        // Bold is tried first and its body is lazy: from position 0 it takes "*x" and stops at the
        // first "**", leaving one '*'.
        row("three asterisks", "***x***", "{'*x'[b]} '*'");
        row("lone markers", "a * b _ c ~ d [", "'a * b _ c ~ d ['");
        // Bold cannot cross the line break, so "**" at each end is an empty italic group.
        row("bold over a line break", "**a\nb**", "{} 'a\\nb' {}");
        row("italic over \\n", "*a\nb*", "'*a\\nb*'");
        row("underline over \\r", "_a\rb_", "'_a\\rb_'");
        row("line-through over U+2028", "~a" + ls + "b~", "'~a\\u2028b~'");
        row("underline over U+2029", "_a" + ps + "b_", "'_a\\u2029b_'");
        row("label over a line break", "[a\nb](red)", "'[a\\nb](red)'");
        row("markers on each line", "_a_\r\n_b_", "{'a'[u]} '\\r\\n' {'b'[u]}");
        row("colour name", "[Внимание](red)", "{'Внимание'[#fff44336]}");
        // Red is not a known name and matches no other kind, so the group gets black.
        row("names are case-sensitive", "[x](Red)", "{'x'[#ff000000]}");
        row("unknown name", "[x](purpel)", "{'x'[#ff000000]}");
        row("bare domain", "[x](example.com)", "{'x'[#ff000000]}");
        row("hex 6", "[x](#FF0000)", "{'x'[#ffff0000]}");
        row("hex 8", "[x](#80FF0000)", "{'x'[#80ff0000]}");
        row("hex lower case", "[x](#80ff00aa)", "{'x'[#80ff00aa]}");
        // Five or seven hex digits fail the pattern, so the whole text stays plain.
        row("hex 5", "[x](#FF000)", "'[x](#FF000)'");
        row("hex 7", "[x](#FF00000)", "'[x](#FF00000)'");
        row("digit in target", "[x](red1)", "'[x](red1)'");
        row("coloured label holds markup", "[**x**](blue)", "{{'x'[b,#ff2196f3]}}");
        row("link label is literal", "[**x**](mailto:abc)", "<'**x**' -> mailto:abc>[u,#ff2196f3]");
        // The lazy label runs from the first '[' to the first "](", so it takes "a] [b".
        row("shortest label", "[a] [b](red)", "{'a] [b'[#fff44336]}");
        row("empty label", "[](red)", "{}");
        row("link in bold", "**[x](mailto:abc)**", "{<'x' -> mailto:abc>[b,u,#ff2196f3]}");
        row("web address", "см. [сайт](https://meteo.example/um/)",
            "'см. ' <'сайт' -> https://meteo.example/um/>[u,#ff2196f3]");
        // A target that is neither a colour nor a recognised link yields a plain group: the label
        // is kept, with no style.
        row("http inside a path", "[x](/go/http://a.example)", "{'x'}");
        row("upper-case scheme", "[x](HTTPS://a.example)",
            "<'x' -> HTTPS://a.example>[u,#ff2196f3]");
        row("file scheme", "[**x**](file:///etc/passwd)", "{{'x'[b]}}");
        row("javascript scheme", "[x](javascript:alert)", "{'x'}");
        row("smb scheme", "a [x](smb://host/share) b", "'a ' {'x'} ' b'");
        row("data scheme", "[x](data:text/html)", "{'x'}");
        row("scheme-like colour", "[x](red:)", "{'x'}");
        // The label starts at the first '[' and ends at the first "](", giving the label "[x" for
        // mailto:a; "](red)" is left as text.
        row("bracket before a link", "[[x](mailto:a)](red)",
            "<'[x' -> mailto:a>[u,#ff2196f3] '](red)'");
        row("markup-like text stays text", "<b>&amp;</b>", "'<b>&amp;</b>'");
        row("astral characters", "_\U0001F600_", "{'\U0001F600'[u]}");
        // A lone surrogate passes through unchanged inside the underline.
        row("lone surrogate", QStringLiteral("_a") + QChar(0xD800) + QStringLiteral("_ *b*"),
            QStringLiteral("{'a") + QChar(0xD800) + QStringLiteral("'[u]} ' ' {'b'[i]}"));
    }

    void parseText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, runs);
        QCOMPARE(parsed(markup), runs);
    }

    void rootStyle()
    {
        Parser parser;
        // Empty input still gives a root, with no children.
        const StyledRun empty = parser.parseText(QString());
        QCOMPARE(empty.kind, StyledRun::Kind::Root);
        QVERIFY(empty.children.empty());
        // A base style without a colour starts in black; the rest passes through.
        parser.baseStyle.weight = 300;
        parser.baseStyle.italic = true;
        const StyledRun root = parser.parseText(QStringLiteral("plain"));
        QCOMPARE(root.style->color, std::optional<QRgb>(markupBlack));
        QCOMPARE(root.children.size(), size_t(1));
        QCOMPARE(root.children[0].style, root.style);
        // _parseRecursively takes the style it is given.
        const auto runs = parser._parseRecursively(QStringLiteral("*x*"), baseStyle());
        QCOMPARE(runs.size(), size_t(1));
        QCOMPARE(runs[0].children[0].style->color, std::optional<QRgb>(baseColor));
        QVERIFY(runs[0].children[0].style->italic);
    }

    // Valid six-digit values get full alpha, and eight digits put alpha first. Anything else,
    // including signs and overlong values, gives opaque black.
    void hexColor_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRgb>("argb");
        const auto row = [](const char *name, const QString &value, QRgb argb) {
            QTest::newRow(name) << value << argb;
        };
        row("6 digits", "#FF0000", QRgb(0xFFFF0000));
        row("6 lower", "#abcdef", QRgb(0xFFABCDEF));
        row("8 digits", "#80FF0000", QRgb(0x80FF0000));
        row("8 transparent", "#00000000", QRgb(0x00000000));
        row("not hex", "#GG0000", QRgb(0xFF000000));
        row("sign", "#-10000", QRgb(0xFF000000));
        row("too long", "#FFFFFFFFFFFFFFFFFF", QRgb(0xFF000000));
    }

    void hexColor()
    {
        QFETCH(QString, value);
        QFETCH(QRgb, argb);
        const QColor color = Parser::_parseHexColor(value);
        QCOMPARE(color.rgba(), argb);
        // Equality with toRgb() shows the colour is already in the RGB spec.
        QCOMPARE(color, color.toRgb()); // an sRGB colour, nothing converted
    }

    // The pattern's matches agree with an ECMAScript engine's on texts full
    // of markers, line terminators and astral characters.
    void matchesEcmaScript()
    {
        // The fixture holds texts with the structures an ECMAScript engine found for the same
        // pattern.
        QFile file(QFINDTESTDATA("../fixtures/markup_ecma.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).array();
        // At least 500 cases must load, so an empty or unreadable fixture cannot pass with no
        // checks.
        QVERIFY(cases.size() >= 500);
        for (const QJsonValue &v : cases) {
            const QString text = v[QLatin1String("text")].toString();
            const QString expected
                = describeNodes(fromJson(v[QLatin1String("runs")].toArray()), baseStyle());
            // Parsing again on failure only builds the message showing the text, what was got, and
            // what was wanted.
            if (parsed(text) != expected)
                QFAIL(qPrintable(QStringLiteral("%1\n   got %2\n  want %3")
                                     .arg(quoted(text), parsed(text), expected)));
        }
    }

    // The parser skips positions where no match can start; a plain search
    // with the same pattern must find the same structure.
    void randomTextsMatchPlainSearch()
    {
        // A fixed seed gives the same 4000 texts on every run, so a failure can be reproduced. The
        // alphabet repeats markers to make matches and near-matches common, and lengths are 0 to
        // 47.
        QRandomGenerator random(20260517);
        const QString alphabet = QStringLiteral("***__~~[[]]((()#aAfF0:/.-\n\r é") + QChar(0x2028)
            + QStringLiteral("redbluemailto");
        for (int i = 0; i < 4000; ++i) {
            const QString text = randomText(random, random.bounded(48), alphabet);
            const QString expected = describeNodes(referenceParse(text), baseStyle());
            if (parsed(text) != expected)
                QFAIL(qPrintable(QStringLiteral("%1\n   got %2\n  want %3")
                                     .arg(quoted(text), parsed(text), expected)));
        }
    }

    // Any text is valid: a megabyte of random markup characters, and texts
    // built to make a naive search rescan whole lines, all parse.
    void largeTexts_data()
    {
        // Each row is about one mebibyte, built to make rescanning costly: unmatched openers, long
        // labels and targets, and many distinct colours.
        QTest::addColumn<QString>("text");
        QRandomGenerator random(7);
        const qsizetype mb = 1 << 20;
        QTest::newRow("random markup") << randomText(random, int(mb), u"*_~[]()#:/.-aZ09 \n");
        QTest::newRow("random, one line") << randomText(random, int(mb), u"*_~[]()#:/.-aZ09 ");
        QTest::newRow("open brackets") << QString(mb, u'[');
        QTest::newRow("markers without partners") << QStringLiteral("*_~[").repeated(mb / 4);
        QTest::newRow("one long label")
            << QLatin1Char('[') + QString(mb, u'x') + QStringLiteral("](red)");
        QTest::newRow("long target")
            << QStringLiteral("[x](") + QString(mb, u'a') + QLatin1Char(')');
        QTest::newRow("unclosed bold, long") << QStringLiteral("**") + QString(mb, u'a');
        // Digits are not allowed in a target, so each "[x](1" never closes.
        QTest::newRow("bracket runs") << QStringLiteral("[x](1").repeated(mb / 5);
        QString colors;
        // Each colour is i as six zero-padded hex digits; for example, i = 255 gives
        // "[x](#0000ff)". The loop stops once the text reaches mb characters.
        for (int i = 0; colors.size() < mb; ++i)
            colors += QStringLiteral("[x](#%1)").arg(i, 6, 16, QLatin1Char('0'));
        QTest::newRow("distinct colours") << colors;
    }

    void largeTexts()
    {
        QFETCH(QString, text);
        Parser parser;
        const StyledRun root = parser.parseText(text);
        // The exact structure is not checked here, only that no shown character was invented or
        // reordered and that the HTML was produced.
        QVERIFY(isSubsequence(root, text));
        QVERIFY(toRichText(root).html.startsWith(QLatin1String("<span")));
    }

    // The rich text that QuickText shows: every text escaped, each run's
    // complete style, links as numbered hrefs.
    void richText()
    {
        // The markup mixes HTML-like text, quotes, double spaces and CR LF with bold and a link,
        // to check escaping and spacing.
        Parser parser;
        parser.baseStyle = baseStyle();
        const QString markup
            = QStringLiteral("<b>&nbsp;</b> \"q\" 'a'  two\r\nnext **bold** [go](mailto:a)");
        const RichText rich = toRichText(parser.parseText(markup));
        QCOMPARE(rich.targets, QStringList { QStringLiteral("mailto:a") });
        QTextDocument doc;
        doc.setHtml(rich.html);
        // The CR LF becomes a line separator inside one block rather than a new paragraph, and the
        // markers vanish from the text.
        QCOMPARE(doc.blockCount(), 1);
        QCOMPARE(doc.toRawText(),
            QStringLiteral("<b>&nbsp;</b> \"q\" 'a'  two") + QChar(QChar::LineSeparator)
                + QStringLiteral("next bold go"));
        QStringList fragments;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            // Each fragment becomes text|colour|weight|underline|italic|href, so styles can be
            // compared as strings.
            fragments << QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(
                                 f.text().trimmed(), fmt.foreground().color().name(QColor::HexArgb))
                             .arg(fmt.fontWeight())
                             .arg(fmt.fontUnderline() ? QLatin1String("true")
                                                      : QLatin1String("false"))
                             .arg(fmt.fontItalic() ? QLatin1String("true") : QLatin1String("false"))
                             .arg(fmt.anchorHref());
        }
        // Bold keeps the base colour and has no href.
        QVERIFY2(fragments.contains(QStringLiteral("bold|#ff123456|700|false|false|")),
            qPrintable(fragments.join(u'\n')));
        // The href is "0", the link's index in rich.targets, not the address itself.
        QVERIFY2(fragments.contains(QStringLiteral("go|#ff2196f3|400|true|false|0")),
            qPrintable(fragments.join(u'\n')));
    }

    void richTextKeepsAlpha()
    {
        Parser parser;
        QTextDocument doc;
        // The fragments come in order: the alpha colour, then line-through without underline, then
        // italic.
        doc.setHtml(toRichText(parser.parseText(QStringLiteral("[x](#80FF0000)~y~*z*"))).html);
        const QTextBlock block = doc.begin();
        QTextBlock::iterator it = block.begin();
        QCOMPARE(it.fragment().charFormat().foreground().color().rgba(), QRgb(0x80FF0000));
        ++it;
        QVERIFY(it.fragment().charFormat().fontStrikeOut());
        QVERIFY(!it.fragment().charFormat().fontUnderline());
        ++it;
        QVERIFY(it.fragment().charFormat().fontItalic());
    }

    // Refused answers are ignored without a log line. A throwing launcher logs a fixed line and
    // its exception. A malformed target never reaches the launcher; an empty second line means any
    // non-empty message from the URI parser.
    void parserLaunchUrl_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("lines");
        const auto opened = int(FakeLauncher::Answer::Opened);
        const auto refused = int(FakeLauncher::Answer::Refused);
        const auto throws = int(FakeLauncher::Answer::Throws);
        QTest::newRow("opened") << QStringLiteral("mailto:abc") << opened << true << QStringList();
        QTest::newRow("refused: answer ignored")
            << QStringLiteral("https://x.example/") << refused << true << QStringList();
        QTest::newRow("launcher error")
            << QStringLiteral("mailto:abc") << throws << true
            << QStringList { QStringLiteral("[Quick Text] Error launching URL: mailto:abc"),
                   QStringLiteral("PlatformException: no handler for the address") };
        QTest::newRow("malformed target")
            << QStringLiteral("http://[x") << opened << false
            << QStringList { QStringLiteral("[Quick Text] Error launching URL: http://[x"),
                   QString() };
    }

    void parserLaunchUrl()
    {
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, lines);
        FakeLauncher launcher;
        launcher.answer = FakeLauncher::Answer(answer);
        QStringList logged;
        LogTap tap([&](const QString &line) { logged << line; });
        {
            // The parser lives in its own scope so that it is gone before the checks, and waitFor
            // runs the launch to completion.
            const Parser parser(&launcher);
            QCoro::waitFor(parser._launchUrl(target)); // never throws
        }
        QCOMPARE(launcher.opened.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(launcher.opened.constFirst(), QUrl(target));
        QCOMPARE(logged.size(), lines.size());
        if (!lines.isEmpty()) {
            QCOMPARE(logged.at(0), lines.at(0));
            if (lines.at(1).isEmpty())
                QVERIFY(!logged.at(1).isEmpty()); // the URI parser's own message
            else
                QCOMPARE(logged.at(1), lines.at(1));
        }
    }

    void launchUrlAndOpenUri()
    {
        FakeLauncher launcher;
        // The free functions throw "Could not launch <url>" when refused and "Invalid URI..." for
        // malformed text, before the launcher is asked.
        QCOMPARE(failure(skyfold::_launchUrl(launcher, QStringLiteral("mailto:x@y.example"))),
            QStringLiteral("no error"));
        QCOMPARE(failure(skyfold::openUri(
                     launcher, QUrl(QStringLiteral("http://skyfold.example/skyfold")))),
            QStringLiteral("no error"));
        QCOMPARE(launcher.opened,
            (QList<QUrl> { QUrl(QStringLiteral("mailto:x@y.example")),
                QUrl(QStringLiteral("http://skyfold.example/skyfold")) }));

        launcher.answer = FakeLauncher::Answer::Refused;
        QCOMPARE(failure(skyfold::_launchUrl(launcher, QStringLiteral("mailto:x@y"))),
            QStringLiteral("Could not launch mailto:x@y"));
        QCOMPARE(failure(skyfold::openUri(
                     launcher, QUrl(QStringLiteral("https://www.store.example/catalog/app/a")))),
            QStringLiteral("Could not launch https://www.store.example/catalog/app/a"));
        // A malformed text never reaches the launcher.
        launcher.opened.clear();
        QVERIFY(failure(skyfold::_launchUrl(launcher, QStringLiteral("http://[x")))
                    .startsWith(QStringLiteral("Invalid URI")));
        QVERIFY(launcher.opened.isEmpty());
    }

    // The menu's outside pages are opened over TLS only.
    void menuPagesAreHttps()
    {
        // Runs the three menu commands through Links with default endpoints; each opened address
        // must use https and have a host.
        FakeLauncher launcher;
        const Endpoints endpoints = defaultEndpoints();
        Links links(endpoints, launcher);
        AppState state(endpoints);
        Catalogue catalogue(state);
        MainMenu menu(state, catalogue, links);
        for (const auto command :
            { MainMenu::OpenStore, MainMenu::OpenWebVersion, MainMenu::OpenDownloadPage })
            menu.run(command);
        QCOMPARE(launcher.opened.size(), 3);
        for (const QUrl &url : std::as_const(launcher.opened)) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QVERIFY(!url.host().isEmpty());
        }
    }

    // Nobody waits for a link task: its failure is written as an unhandled
    // error and the caller carries on.
    void unawaitedFailuresAreReported()
    {
        // Links' calls are not awaited: refusals are logged as "Unhandled Exception" lines, while
        // a MarkupLinks refusal logs nothing. All four calls reach the launcher, hence 4.
        FakeLauncher launcher;
        launcher.answer = FakeLauncher::Answer::Refused;
        Links links(defaultEndpoints(), launcher);
        QStringList logged;
        {
            // The tap is scoped so it detaches before logged is compared.
            LogTap tap([&](const QString &line) { logged << line; });
            links.launchUrl(QStringLiteral("mailto:x@y"));
            links.openUri(QUrl(QStringLiteral("http://skyfold.example")));
            MarkupLinks(launcher).launch(QStringLiteral("mailto:abc")); // refused: nothing to say
            launcher.answer = FakeLauncher::Answer::Opened;
            links.launchUrl(QStringLiteral("mailto:x@y"));
        }
        QCOMPARE(logged,
            (QStringList { QStringLiteral("Unhandled Exception: Could not launch mailto:x@y"),
                QStringLiteral("Unhandled Exception: Could not launch http://skyfold.example") }));
        QCOMPARE(launcher.opened.size(), 4);
    }
};

// QTEST_MAIN creates the application object needed for the event loop and the text documents, then
// runs the slots.
QTEST_MAIN(TestParser)
#include "tst_parser.moc"
