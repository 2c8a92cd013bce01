#pragma once

#include "base/clock.h"

#include <QString>
#include <QStringList>

namespace skyfold {

// Lower case, "ё" as "е": the form in which typed text and names meet.
QString foldForFinding(const QString &text);

// The Latin spellings of a (folded) Cyrillic letter, the plain ones before
// the Polish ones since the catalogue is of that region; empty for other
// characters. "ь" and "ъ" may be spelled with nothing.
const QStringList &latinSpellings(QChar cyrillic);

// Whether the name begins with the typed text, read letter by letter in
// Cyrillic or, through the spellings above, in Latin: "war" begins
// "Варшава", "viln" "Вильнюс", "gdansk" "Гданьск". False for empty text.
bool beginsWithTyped(const QString &name, const QString &typed);

// The typed prefix: keys within a second of each other build it, a longer
// pause starts a new one.
class TypedPrefix
{
public:
    static constexpr qint64 gapMs = 1000;

    explicit TypedPrefix(Clock clock = systemClock())
        : m_clock(std::move(clock))
    { }

    // Adds the typed text; returns the prefix it makes.
    QString type(const QString &text);
    // Removes the last letter, if the prefix is still alive.
    QString backspace();
    void clear() { m_text.clear(); }
    // Empty once the gap has passed since the last key.
    QString text() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    Clock m_clock;
    QString m_text;
    qint64 m_last = 0;
};

} // namespace skyfold
