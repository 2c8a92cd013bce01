/*
 * Matches typed text against city names written in Cyrillic, with the text typed in Cyrillic or in
 * Latin. Both sides are folded, then matchFrom walks the name one letter at a time, trying the
 * letter itself and then each of its Latin spellings, and backtracks when a choice fails.
 * TypedPrefix joins keys into a prefix that expires after a pause longer than gapMs on its clock.
 */
#include "home/typetofind.h"

#include <QHash>

namespace skyfold {

namespace {

const QHash<QChar, QStringList> &spellingTable()
{
    // Longer spellings need no order of their own: every one is tried.
    static const QHash<QChar, QStringList> table {
        { u'а', { "a" } },
        { u'б', { "b" } },
        { u'в', { "v", "w" } },
        { u'г', { "g", "h" } },
        { u'д', { "d" } },
        { u'е', { "e", "ye", "ie", "je", "yo", "jo", "io", "ę" } },
        { u'ж', { "zh", "z", "rz", "ż", "ž" } },
        { u'з', { "z", "ź", "ż" } },
        { u'и', { "i", "y" } },
        { u'й', { "y", "i", "j" } },
        { u'к', { "k", "c" } },
        { u'л', { "l", "ł" } },
        { u'м', { "m" } },
        { u'н', { "n", "ń" } },
        { u'о', { "o", "ó" } },
        { u'п', { "p" } },
        { u'р', { "r" } },
        { u'с', { "s", "ś" } },
        { u'т', { "t" } },
        { u'у', { "u", "ó" } },
        { u'ф', { "f" } },
        { u'х', { "kh", "h", "ch" } },
        { u'ц', { "ts", "c", "tz", "ć" } },
        { u'ч', { "ch", "cz", "č", "ć" } },
        { u'ш', { "sh", "sz", "š" } },
        { u'щ', { "shch", "sch", "szcz", "šč" } },
        { u'ъ', { "", "'" } },
        { u'ы', { "y", "i" } },
        { u'ь', { "", "'" } },
        { u'э', { "e" } },
        { u'ю', { "yu", "iu", "ju", "u" } },
        { u'я', { "ya", "ia", "ja" } },
    };
    return table;
}

bool isSeparator(QChar c)
{
    // The plain hyphen, the two Unicode hyphens and the space all match one another, so a hyphen
    // typed as a space still matches.
    return c == u' ' || c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// Whether typed[j..] is a beginning of some spelling of name[i..].
bool matchFrom(const QString &name, qsizetype i, const QString &typed, qsizetype j)
{
    if (j == typed.size())
        return true;
    if (i == name.size())
        return false;
    const QChar c = name.at(i);
    const QChar t = typed.at(j);
    // The exact letter is tried first; if the rest then fails, the spellings below are still
    // tried.
    if (c == t || (isSeparator(c) && isSeparator(t)))
        if (matchFrom(name, i + 1, typed, j + 1))
            return true;
    for (const QString &spelling : latinSpellings(c)) {
        const QStringView rest = QStringView(typed).mid(j);
        if (rest.startsWith(spelling)) {
            // Example: for "вильнюс" and "viln", "в" takes "v", "и" takes "i", "л" takes "l", "ь"
            // takes the empty spelling, "н" takes "n", and the typed text ends, so the result is
            // true.
            if (matchFrom(name, i + 1, typed, j + spelling.size()))
                return true;
        } else if (QStringView(spelling).startsWith(rest)) {
            // Example: typed "sz" against "щ" is the start of "szcz", so it counts as a beginning.
            return true; // typing stopped inside the letter's spelling
        }
    }
    return false;
}

} // namespace

QString foldForFinding(const QString &text)
{
    QString folded = text.toLower();
    // Folding "ё" to "е" on both sides lets either letter find both.
    folded.replace(u'ё', u'е');
    return folded;
}

const QStringList &latinSpellings(QChar cyrillic)
{
    static const QStringList none;
    const auto &table = spellingTable();
    const auto it = table.constFind(cyrillic);
    return it == table.cend() ? none : *it;
}

bool beginsWithTyped(const QString &name, const QString &typed)
{
    // Nothing typed finds nothing, rather than every name.
    return !typed.isEmpty() && matchFrom(foldForFinding(name), 0, foldForFinding(typed), 0);
}

QString TypedPrefix::type(const QString &text)
{
    const qint64 now = m_clock();
    // Example: keys at 0 and 900 ms build one prefix; a key at 2100 ms starts a new one, since
    // 1200 > 1000. A gap of exactly 1000 ms keeps the prefix.
    if (now - m_last > gapMs)
        m_text.clear();
    m_text += text;
    m_last = now;
    return m_text;
}

QString TypedPrefix::backspace()
{
    const qint64 now = m_clock();
    if (now - m_last > gapMs)
        m_text.clear();
    // Chopping an empty prefix does nothing, so a backspace after the pause returns empty.
    m_text.chop(1);
    m_last = now;
    return m_text;
}

QString TypedPrefix::text() const
{
    return m_clock() - m_last > gapMs ? QString() : m_text;
}

} // namespace skyfold
