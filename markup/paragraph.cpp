#include "markup/paragraph.h"

namespace skyfold {
namespace {

QString cssStyle(const TextStyle &style)
{
    static constexpr const char *decorations[] = {"none", "underline", "line-through"};
    return QStringLiteral("color:%1;font-weight:%2;font-style:%3;text-decoration:%4")
        .arg(QColor::fromRgba(style.color.value_or(markupBlack)).name(QColor::HexArgb))
        .arg(style.weight)
        .arg(style.italic ? QLatin1String("italic") : QLatin1String("normal"))
        .arg(QLatin1String(decorations[int(style.decoration)]));
}

// Escapes the text and turns each line terminator ("\r\n" counts as one)
// into a line break of the same paragraph.
void appendEscaped(QString &html, const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'&': html += QLatin1String("&amp;"); break;
        case u'<': html += QLatin1String("&lt;"); break;
        case u'>': html += QLatin1String("&gt;"); break;
        case u'"': html += QLatin1String("&quot;"); break;
        case u'\'': html += QLatin1String("&#39;"); break;
        case u'\r':
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            html += QLatin1String("<br>");
            break;
        case u'\n':
        case 0x2028:
        case 0x2029:
            html += QLatin1String("<br>");
            break;
        default:
            html += QChar(c);
        }
    }
}

void appendRuns(const StyledRun &run, RichText &out)
{
    switch (run.kind) {
    case StyledRun::Kind::Root:
    case StyledRun::Kind::Group:
        for (const StyledRun &child : run.children)
            appendRuns(child, out);
        break;
    case StyledRun::Kind::Leaf:
        if (run.text.isEmpty())
            break;
        out.html += QLatin1String("<span style=\"") + cssStyle(run.style.value_or(TextStyle{}))
                    + QLatin1String("\">");
        appendEscaped(out.html, run.text);
        out.html += QLatin1String("</span>");
        break;
    case StyledRun::Kind::Link:
        out.html += QLatin1String("<a href=\"") + QString::number(out.targets.size())
                    + QLatin1String("\"><span style=\"") + cssStyle(run.style.value_or(TextStyle{}))
                    + QLatin1String("\">");
        appendEscaped(out.html, run.text);
        out.html += QLatin1String("</span></a>");
        out.targets.append(run.target);
        break;
    }
}

} // namespace

RichText toRichText(const StyledRun &root)
{
    RichText rich;
    rich.html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    appendRuns(root, rich);
    rich.html += QLatin1String("</span>");
    return rich;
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
    return ok && index >= 0 && index < m_rich.targets.size() ? m_rich.targets.at(index) : QString();
}

void RunParagraph::classBegin()
{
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
    style.decoration = m_baseFont.strikeOut()   ? TextDecoration::LineThrough
                       : m_baseFont.underline() ? TextDecoration::Underline
                                                : TextDecoration::None;
    return style;
}

void RunParagraph::rebuild()
{
    if (m_completing)
        return;
    m_runs = build(baseStyle());
    m_rich = toRichText(m_runs);
    emit richTextChanged();
}

MarkupParagraph::MarkupParagraph(QObject *parent) : RunParagraph(parent)
{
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

LinkParagraph::LinkParagraph(QObject *parent) : RunParagraph(parent)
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
    link.pointer = PointerKind::Clickable;

    root.children.push_back(std::move(label));
    root.children.push_back(std::move(link));
    return root;
}

} // namespace skyfold
