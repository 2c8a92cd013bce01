#include "markup/parser.h"

#include "base/linklauncher.h"
#include "base/log.h"
#include "markup/constants.h"

#include <QRegularExpression>
#include <QUrl>

namespace skyfold {
namespace {

// The markup pattern as ECMAScript reads it. PCRE's "." stops only at "\n";
// ECMAScript's stops at every line terminator, so the lazy "." is spelt out.
const QRegularExpression &markupPattern()
{
    static const QRegularExpression pattern = [] {
        QString source = QStringLiteral(
            R"re((\*\*(.*?)\*\*)|(\*(.*?)\*)|(_(.*?)_)|(~(.*?)~)|(\[(.*?)\]\(((#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{8}))|[a-zA-Z:/.\-_]+)\)))re");
        source.replace(
            QStringLiteral("(.*?)"), QStringLiteral(R"re(([^\n\r\x{2028}\x{2029}]*?))re"));
        QRegularExpression re(source);
        re.optimize();
        return re;
    }();
    return pattern;
}

// Capture groups of the pattern.
enum Group {
    BoldAll = 1,
    BoldInner = 2,
    ItalicAll = 3,
    ItalicInner = 4,
    UnderlineAll = 5,
    UnderlineInner = 6,
    StrikeAll = 7,
    StrikeInner = 8,
    BracketAll = 9,
    Label = 10,
    TargetText = 11,
};

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool isTargetChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u':' || c == u'/'
        || c == u'.' || c == u'-' || c == u'_';
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

struct MarkupMatch
{
    enum class Kind { Bold, Italic, Underline, LineThrough, Bracket };
    Kind kind;
    qsizetype start, end;
    qsizetype innerStart, innerEnd; // inner text or label
    qsizetype targetStart, targetEnd;
};

// Finds the pattern's matches. The regular expression decides every match;
// an index of the text only tells where one cannot start, so the engine is
// not run from positions whose lazy scan would reach the end of the line in
// vain. That keeps a whole text linear in its length even when markers
// without partners abound, as in "[[[[...".
class MarkupScanner
{
public:
    explicit MarkupScanner(const QString &text)
        : m_subject(text)
    {
        sanitize();
        index();
    }

    // The leftmost match at or after `from` that lies inside [regionStart,
    // regionEnd), as if the pattern were searched in that stretch alone.
    std::optional<MarkupMatch> find(
        qsizetype from, qsizetype regionStart, qsizetype regionEnd) const
    {
        const QStringView region
            = QStringView(m_subject).sliced(regionStart, regionEnd - regionStart);
        for (qsizetype p = from; p < regionEnd; ++p) {
            if (!mayStartAt(p, regionEnd))
                continue;
            const QRegularExpressionMatch m
                = markupPattern().match(region, p - regionStart, QRegularExpression::NormalMatch,
                    QRegularExpression::AnchorAtOffsetMatchOption
                        | QRegularExpression::DontCheckSubjectStringMatchOption);
            if (!m.hasMatch())
                continue;
            const auto at = [&](int group) { return regionStart + m.capturedStart(group); };
            const auto to = [&](int group) { return regionStart + m.capturedEnd(group); };
            const qsizetype end = to(0);
            if (m.capturedStart(BoldAll) >= 0)
                return MarkupMatch { MarkupMatch::Kind::Bold, p, end, at(BoldInner), to(BoldInner),
                    0, 0 };
            if (m.capturedStart(ItalicAll) >= 0)
                return MarkupMatch { MarkupMatch::Kind::Italic, p, end, at(ItalicInner),
                    to(ItalicInner), 0, 0 };
            if (m.capturedStart(UnderlineAll) >= 0)
                return MarkupMatch { MarkupMatch::Kind::Underline, p, end, at(UnderlineInner),
                    to(UnderlineInner), 0, 0 };
            if (m.capturedStart(StrikeAll) >= 0)
                return MarkupMatch { MarkupMatch::Kind::LineThrough, p, end, at(StrikeInner),
                    to(StrikeInner), 0, 0 };
            return MarkupMatch { MarkupMatch::Kind::Bracket, p, end, at(Label), to(Label),
                at(TargetText), to(TargetText) };
        }
        return std::nullopt;
    }

private:
    // PCRE works on valid UTF-16 only. A lone surrogate is an ordinary
    // character to the markup, so U+FFFD stands in for it at the same place.
    void sanitize()
    {
        const qsizetype n = m_subject.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = m_subject.at(i);
            if (c.isHighSurrogate() && i + 1 < n && m_subject.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate())
                m_subject[i] = QChar::ReplacementCharacter;
        }
    }

    // For every position: where its line ends. For "*", "_" and "~": the
    // next occurrence of the same character. For "[": the start of the next
    // complete "](target)". For a "]" that starts one: the end of it.
    void index()
    {
        const qsizetype n = m_subject.size();
        const char16_t *s = reinterpret_cast<const char16_t *>(m_subject.constData());
        m_lineEnd.assign(size_t(n), n);
        m_next.assign(size_t(n), -1);
        qsizetype lineEnd = n, nextStar = -1, nextUnderscore = -1, nextTilde = -1, nextClose = -1;
        for (qsizetype p = n - 1; p >= 0; --p) {
            const char16_t c = s[p];
            if (isLineTerminator(c))
                lineEnd = p;
            m_lineEnd[size_t(p)] = lineEnd;
            switch (c) {
            case u'*':
                m_next[size_t(p)] = nextStar;
                nextStar = p;
                break;
            case u'_':
                m_next[size_t(p)] = nextUnderscore;
                nextUnderscore = p;
                break;
            case u'~':
                m_next[size_t(p)] = nextTilde;
                nextTilde = p;
                break;
            case u'[':
                m_next[size_t(p)] = nextClose;
                break;
            case u']':
                if (const qsizetype end = closeEnd(s, n, p); end >= 0) {
                    m_next[size_t(p)] = end;
                    nextClose = p;
                }
                break;
            default:
                break;
            }
        }
    }

    // End of "](target)" starting at p, or -1.
    static qsizetype closeEnd(const char16_t *s, qsizetype n, qsizetype p)
    {
        if (p + 1 >= n || s[p + 1] != u'(')
            return -1;
        qsizetype t = p + 2;
        if (t < n && s[t] == u'#') {
            qsizetype digits = 0;
            while (digits < 8 && t + 1 + digits < n && isHexDigit(s[t + 1 + digits]))
                ++digits;
            for (qsizetype want : { 6, 8 }) {
                const qsizetype close = t + 1 + want;
                if (digits >= want && close < n && s[close] == u')')
                    return close + 1;
            }
            return -1;
        }
        qsizetype e = t;
        while (e < n && isTargetChar(s[e]))
            ++e;
        return (e > t && e < n && s[e] == u')') ? e + 1 : -1;
    }

    bool mayStartAt(qsizetype p, qsizetype regionEnd) const
    {
        const qsizetype limit = std::min(regionEnd, m_lineEnd[size_t(p)]);
        const qsizetype next = m_next[size_t(p)];
        switch (m_subject.at(p).unicode()) {
        case u'*':
        case u'_':
        case u'~':
            return next >= 0 && next < limit;
        case u'[':
            return next >= 0 && next < limit && m_next[size_t(next)] <= regionEnd;
        default:
            return false;
        }
    }

    QString m_subject;
    std::vector<qsizetype> m_lineEnd;
    std::vector<qsizetype> m_next;
};

TextStyle with(TextStyle style, auto change)
{
    change(style);
    return style;
}

StyledRun leaf(QString text, const TextStyle &style)
{
    StyledRun run;
    run.kind = StyledRun::Kind::Leaf;
    run.text = std::move(text);
    run.style = style;
    return run;
}

std::vector<StyledRun> parseRegion(const QString &text, const MarkupScanner &scanner,
    qsizetype start, qsizetype end, const TextStyle &style)
{
    std::vector<StyledRun> runs;
    qsizetype cursor = start;
    while (cursor < end) {
        const std::optional<MarkupMatch> m = scanner.find(cursor, start, end);
        if (!m)
            break;
        if (m->start > cursor)
            runs.push_back(leaf(text.sliced(cursor, m->start - cursor), style));

        TextStyle inner = style;
        switch (m->kind) {
        case MarkupMatch::Kind::Bold:
            inner.weight = 700;
            break;
        case MarkupMatch::Kind::Italic:
            inner.italic = true;
            break;
        case MarkupMatch::Kind::Underline:
            inner.decoration = TextDecoration::Underline;
            break;
        case MarkupMatch::Kind::LineThrough:
            inner.decoration = TextDecoration::LineThrough;
            break;
        case MarkupMatch::Kind::Bracket: {
            const QString target = text.sliced(m->targetStart, m->targetEnd - m->targetStart);
            const Parser::Target kind = Parser::classifyTarget(target);
            if (kind.isLink) {
                StyledRun link;
                link.kind = StyledRun::Kind::Link;
                // A link's label is shown as typed.
                link.text = text.sliced(m->innerStart, m->innerEnd - m->innerStart);
                link.style = with(style, [](TextStyle &s) {
                    s.color = markupLinkBlue;
                    s.decoration = TextDecoration::Underline;
                });
                link.target = target;
                runs.push_back(std::move(link));
                cursor = m->end;
                continue;
            }
            if (!kind.isPlain)
                inner.color = kind.color;
            break;
        }
        }
        StyledRun group;
        group.kind = StyledRun::Kind::Group;
        group.children = parseRegion(text, scanner, m->innerStart, m->innerEnd, inner);
        runs.push_back(std::move(group));
        cursor = m->end;
    }
    if (cursor < end)
        runs.push_back(leaf(text.sliced(cursor, end - cursor), style));
    return runs;
}

} // namespace

Parser::Parser(LinkLauncher *launcher)
    : m_launcher(launcher)
{ }

StyledRun Parser::parseText(const QString &text) const
{
    TextStyle rootStyle = baseStyle;
    if (!rootStyle.color)
        rootStyle.color = markupBlack;
    StyledRun root;
    root.kind = StyledRun::Kind::Root;
    root.style = rootStyle;
    const MarkupScanner scanner(text);
    root.children = parseRegion(text, scanner, 0, text.size(), rootStyle);
    return root;
}

std::vector<StyledRun> Parser::_parseRecursively(const QString &text, const TextStyle &style) const
{
    const MarkupScanner scanner(text);
    return parseRegion(text, scanner, 0, text.size(), style);
}

QColor Parser::_parseHexColor(QStringView value)
{
    // "0xff" before the digits: six digits come out opaque, while with eight
    // the prefix lands above bit 31 and is dropped.
    const QStringView digits = value.isEmpty() ? value : value.sliced(1);
    bool ok = digits.size() <= 14;
    for (const QChar c : digits)
        ok = ok && isHexDigit(c.unicode());
    const qulonglong number
        = ok ? (QStringLiteral("ff") + digits.toString()).toULongLong(&ok, 16) : 0;
    return QColor::fromRgba(ok ? QRgb(number & 0xFFFFFFFFu) : markupBlack);
}

Parser::Target Parser::classifyTarget(const QString &target)
{
    if (target.startsWith(u'#'))
        return { false, false, _parseHexColor(target).rgba() };
    static const QRegularExpression webAddress(QStringLiteral("https?://|http?://"));
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && (!url.scheme().isEmpty() || webAddress.match(target).hasMatch())) {
        // The desktop's opener would run file:, smb: or javascript: targets
        // as readily as web pages; only these three are offered as links.
        const QString scheme = url.scheme().toLower();
        const bool opened = scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto");
        return { opened, !opened, markupBlack };
    }
    return { false, false, colorMap().value(target, markupBlack) };
}

QCoro::Task<> Parser::_launchUrl(QString target) const
{
    // Taken now: the parser may be gone by the time the launcher answers.
    LinkLauncher *launcher = m_launcher;
    try {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid())
            throw UriFormatError(QStringLiteral("Invalid URI: ") + url.errorString());
        if (!launcher)
            throw LaunchError(QStringLiteral("No link launcher"));
        launcher->openUrl(url); // the answer does not matter here
    } catch (const std::exception &e) {
        debugPrint(QStringLiteral("[Quick Text] Error launching URL: ") + target);
        debugPrint(QString::fromUtf8(e.what()));
    } catch (...) {
        debugPrint(QStringLiteral("[Quick Text] Error launching URL: ") + target);
        debugPrint(QStringLiteral("unknown error"));
    }
    co_return;
}

} // namespace skyfold
