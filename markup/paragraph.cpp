/*
 * Turns a tree of styled runs into Qt rich-text HTML plus a list of link targets, and provides the
 * QML paragraph objects that rebuild that tree whenever one of their inputs changes. RunParagraph
 * turns its base font and colour into a TextStyle, asks the subclass's build() for the run tree,
 * converts the tree with toRichText and emits richTextChanged. MarkupParagraph builds by parsing
 * its markup; LinkParagraph builds a fixed label-plus-link tree. Between classBegin and
 * componentComplete rebuilds are held back, so QML's initial property values cost one build. Each
 * link's href is an index that targetFor maps back to its target.
 */
#include "markup/paragraph.h"

#include <QHash>

namespace skyfold {
namespace {

QString cssStyle(const TextStyle &style)
{
    // Indexed by the TextDecoration value, so the order must match the enum: None, Underline,
    // LineThrough.
    static constexpr const char *decorations[] = { "none", "underline", "line-through" };
    // A style without a colour is written in black; HexArgb gives "#AARRGGBB".
    return QStringLiteral("color:%1;font-weight:%2;font-style:%3;text-decoration:%4")
        .arg(QColor::fromRgba(style.color.value_or(markupBlack)).name(QColor::HexArgb))
        .arg(style.weight)
        .arg(style.italic ? QLatin1String("italic") : QLatin1String("normal"))
        .arg(QLatin1String(decorations[int(style.decoration)]));
}

// Escapes the text and turns each line terminator ("\r\n" counts as one)
// into a line break of the same paragraph.
void appendEscaped(QString &html, QStringView text)
{
    // Unchanged stretches are copied in one slice rather than character by character. For example,
    // "a\r\nb": at i=1 "a" is flushed and "<br>" added, skip moves i to 2 and plain to 3, and the
    // final flush adds "b".
    const qsizetype n = text.size();
    qsizetype plain = 0; // start of the stretch that needs no escaping
    const auto flush = [&](qsizetype end) { html += text.sliced(plain, end - plain); };
    for (qsizetype i = 0; i < n; ++i) {
        QLatin1String replacement;
        qsizetype skip = 0;
        switch (text[i].unicode()) {
        case u'&':
            replacement = QLatin1String("&amp;");
            break;
        case u'<':
            replacement = QLatin1String("&lt;");
            break;
        case u'>':
            replacement = QLatin1String("&gt;");
            break;
        case u'"':
            replacement = QLatin1String("&quot;");
            break;
        case u'\'':
            replacement = QLatin1String("&#39;");
            break;
        case u'\r':
            replacement = QLatin1String("<br>");
            skip = (i + 1 < n && text[i + 1] == u'\n') ? 1 : 0;
            break;
        case u'\n':
        case 0x2028:
        case 0x2029:
            replacement = QLatin1String("<br>");
            break;
        default:
            continue;
        }
        flush(i);
        html += replacement;
        // Skips the "\n" of a "\r\n" pair so the pair gives one "<br>".
        i += skip;
        plain = i + 1;
    }
    flush(n);
}

// Characters of text and number of runs, to size the output once.
void measure(const StyledRun &run, qsizetype &chars, qsizetype &runs)
{
    chars += run.text.size();
    ++runs;
    for (const StyledRun &child : run.children)
        measure(child, chars, runs);
}

class RichTextWriter
{
public:
    explicit RichTextWriter(const StyledRun &root)
    {
        qsizetype chars = 0, runs = 0;
        measure(root, chars, runs);
        // Capacity is only an estimate: text plus an eighth for escapes, about 112 characters of
        // tags and CSS per run, and 64 for the wrapper. For 80 characters in 3 runs that is 80 +
        // 10 + 336 + 64 = 490.
        m_rich.html.reserve(chars + chars / 8 + runs * 112 + 64);
        // pre-wrap keeps runs of spaces as typed.
        m_rich.html += QLatin1String("<span style=\"white-space:pre-wrap\">");
        append(root);
        m_rich.html += QLatin1String("</span>");
    }

    RichText take() { return std::move(m_rich); }

private:
    void append(const StyledRun &run)
    {
        switch (run.kind) {
        case StyledRun::Kind::Root:
        case StyledRun::Kind::Group:
            for (const StyledRun &child : run.children)
                append(child);
            break;
        case StyledRun::Kind::Leaf:
            // An empty leaf would only add an empty span.
            if (run.text.isEmpty())
                break;
            m_rich.html += QLatin1String("<span style=\"");
            m_rich.html += css(run.style.value_or(TextStyle {}));
            m_rich.html += QLatin1String("\">");
            appendEscaped(m_rich.html, run.text);
            m_rich.html += QLatin1String("</span>");
            break;
        case StyledRun::Kind::Link:
            m_rich.html += QLatin1String("<a href=\"");
            // The href is the index this link's target gets in the append below, so targetFor can
            // look it up.
            m_rich.html += QString::number(m_rich.targets.size());
            m_rich.html += QLatin1String("\"><span style=\"");
            m_rich.html += css(run.style.value_or(TextStyle {}));
            m_rich.html += QLatin1String("\">");
            appendEscaped(m_rich.html, run.text);
            m_rich.html += QLatin1String("</span></a>");
            m_rich.targets.append(run.target);
            break;
        }
    }

    // Each distinct style is written out once.
    const QString &css(const TextStyle &style)
    {
        // The key packs every style field into separate bits: colour in the top 32, weight in bits
        // 8 to 23, italic in bit 4, decoration in bits 1 and 2, and whether a colour is set in bit
        // 0. A missing colour and an explicit 0 therefore get different keys.
        const quint64 key = (quint64(style.color.value_or(0)) << 32)
            | (quint64(style.weight & 0xFFFF) << 8) | (quint64(style.italic) << 4)
            | (quint64(style.decoration) << 1) | quint64(style.color.has_value());
        auto it = m_css.find(key);
        if (it == m_css.end())
            it = m_css.insert(key, cssStyle(style));
        return *it;
    }

    RichText m_rich;
    QHash<quint64, QString> m_css;
};

} // namespace

RichText toRichText(const StyledRun &root)
{
    return RichTextWriter(root).take();
}

void RunParagraph::setBaseFont(const QFont &font)
{
    if (font == m_baseFont)
        return;
    m_baseFont = font;
    emit baseStyleChanged();
    rebuild();
}

void RunParagraph::setBaseColor(const QColor &color)
{
    if (color == m_baseColor)
        return;
    m_baseColor = color;
    emit baseStyleChanged();
    rebuild();
}

QString RunParagraph::targetFor(const QString &href) const
{
    bool ok = false;
    const int index = href.toInt(&ok);
    // "2" gives the third target; non-numbers, negatives and indexes past the end give an empty
    // string.
    return ok && index >= 0 && index < m_rich.targets.size() ? m_rich.targets.at(index) : QString();
}

void RunParagraph::classBegin()
{
    // Until componentComplete, each property setter's rebuild returns at once.
    m_completing = true;
}

void RunParagraph::componentComplete()
{
    m_completing = false;
    rebuild();
}

TextStyle RunParagraph::baseStyle() const
{
    TextStyle style;
    if (m_baseColor.isValid())
        style.color = m_baseColor.rgba();
    style.weight = m_baseFont.weight();
    style.italic = m_baseFont.italic();
    // When both are set, line-through wins over underline.
    style.decoration = m_baseFont.strikeOut() ? TextDecoration::LineThrough
        : m_baseFont.underline()              ? TextDecoration::Underline
                                              : TextDecoration::None;
    return style;
}

namespace {

void appendPlain(QString &out, const StyledRun &run)
{
    out += run.text;
    for (const StyledRun &child : run.children)
        appendPlain(out, child);
}

} // namespace

QString RunParagraph::plainText() const
{
    QString out;
    // Concatenates the text of every node in tree order, so link labels are included.
    appendPlain(out, m_runs);
    return out;
}

void RunParagraph::rebuild()
{
    if (m_completing)
        return;
    // build is virtual, so the runs and the HTML are always replaced together from the current
    // inputs.
    m_runs = build(baseStyle());
    m_rich = toRichText(m_runs);
    emit richTextChanged();
}

MarkupParagraph::MarkupParagraph(QObject *parent)
    : RunParagraph(parent)
{
    // Called here rather than in RunParagraph's constructor, because there build would not yet
    // dispatch to this class. It gives valid empty output before any property is set.
    rebuild();
}

MarkupParagraph::~MarkupParagraph() = default;

void MarkupParagraph::setMarkup(const QString &markup)
{
    if (markup == m_markup)
        return;
    m_markup = markup;
    emit markupChanged();
    rebuild();
}

StyledRun MarkupParagraph::build(const TextStyle &base) const
{
    Parser parser;
    parser.baseStyle = base;
    return parser.parseText(m_markup);
}

LinkParagraph::LinkParagraph(QObject *parent)
    : RunParagraph(parent)
{
    rebuild();
}

LinkParagraph::~LinkParagraph() = default;

void LinkParagraph::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit contentChanged();
    rebuild();
}

void LinkParagraph::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
    emit contentChanged();
    rebuild();
}

void LinkParagraph::setLinkTarget(const QString &target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit contentChanged();
    rebuild();
}

StyledRun LinkParagraph::build(const TextStyle &base) const
{
    StyledRun root;
    root.kind = StyledRun::Kind::Root;
    root.style = base;
    // Only the root falls back to black; below, the label is always black and the link always
    // blue, whatever the base colour.
    if (!root.style->color)
        root.style->color = markupBlack;

    StyledRun label;
    label.kind = StyledRun::Kind::Leaf;
    label.text = m_label;
    label.style = base;
    label.style->color = markupBlack;

    StyledRun link;
    link.kind = StyledRun::Kind::Link;
    link.text = m_linkText;
    link.style = base;
    link.style->color = markupLinkBlue;
    link.style->decoration = TextDecoration::Underline;
    link.target = m_target;

    root.children.push_back(std::move(label));
    root.children.push_back(std::move(link));
    return root;
}

} // namespace skyfold
