#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace skyfold {

class LinkLauncher;

enum class TextDecoration { None, Underline, LineThrough };

// The attributes of a text style that markup changes; everything else (font,
// size, spacing) comes from the place the text is shown in. A change
// replaces the attribute: a decoration inside another decoration wins.
struct TextStyle
{
    std::optional<QRgb> color; // ARGB; the base style may have none
    int weight = 400; // bold is 700
    bool italic = false;
    TextDecoration decoration = TextDecoration::None;

    bool operator==(const TextStyle &) const = default;
};

// One node of a parsed markup text.
struct StyledRun
{
    enum class Kind {
        Root, // children and the root style
        Group, // children only; each child carries its complete style
        Leaf, // text with its style
        Link, // text with its style and the target a tap opens
    };

    Kind kind = Kind::Leaf;
    QString text;
    std::vector<StyledRun> children;
    std::optional<TextStyle> style;
    QString target;
};

inline constexpr QRgb markupBlack = 0xFF000000;
inline constexpr QRgb markupLinkBlue = 0xFF2196F3; // Blue 500

// Turns markup text (bold **x**, italic *x*, underline _x_, line-through ~x~,
// colours and links [label](target)) into a tree of styled runs. Anything the
// markup pattern does not match is plain text; no input is an error.
class Parser
{
public:
    // The launcher serves taps on links; parsing alone needs none.
    explicit Parser(LinkLauncher *launcher = nullptr);

    // The text style in effect where the text is shown.
    TextStyle baseStyle;

    StyledRun parseText(const QString &text) const;
    std::vector<StyledRun> _parseRecursively(const QString &text, const TextStyle &style) const;

    // "#" followed by 6 (RGB) or 8 (ARGB) hexadecimal digits; black when the
    // value cannot be read.
    static QColor _parseHexColor(QStringView value);

    // Opens a link target. Never fails towards its caller: a malformed
    // target or a launcher error becomes two console lines.
    QCoro::Task<> _launchUrl(QString target) const;

    // How a target of [label](target) is read.
    struct Target
    {
        bool isLink = false;
        bool isPlain = false; // an address we do not open: the label as it stands
        QRgb color = markupBlack; // when neither
    };
    static Target classifyTarget(const QString &target);

private:
    LinkLauncher *m_launcher;
};

} // namespace skyfold
