// Type to find in the city chooser: which names a typed prefix begins, in
// Cyrillic or in Latin letters, and how keys build and end the prefix.
#include "home/typetofind.h"

#include <QtTest>

using namespace skyfold;

namespace {

// Part of the shipped catalogue, in the chooser's name order.
const QStringList names {
    "Варшава (Польша)",
    "Вильнюс (Литва)",
    "Гданьск (Польша)",
    "Гдыня (Польша)",
    "Жешув (Польша)",
    "Зелёна-Гура (Польша)",
    "Лодзь (Польша)",
    "Минск (РБ)",
    "Могилёв (РБ)",
    "Санкт-Петербург (РФ)",
    "Ченстохова (Польша)",
    "Шяуляй (Литва)",
    "Щецин (Польша)",
    "Элк (Польша)",
    "Юрмала",
    "Ярославль",
};

// Returns the index of the first name in catalogue order that the typed text begins, or -1; order
// decides between several matches, so "gd" gives Гданьск before Гдыня.
int firstRow(const QString &typed)
{
    for (int row = 0; row < names.size(); ++row)
        if (beginsWithTyped(names.at(row), typed))
            return row;
    return -1;
}

} // namespace

class TestTypeToFind : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("cyrillic") << "мин"
                                  << "Минск (РБ)";
        QTest::newRow("cyrillic upper case") << "МОГ"
                                             << "Могилёв (РБ)";
        // ё and е are matched either way round, whichever one the name or the typing holds.
        QTest::newRow("ё typed as е") << "могилев"
                                      << "Могилёв (РБ)";
        QTest::newRow("ё typed as ё") << "зелёна"
                                      << "Зелёна-Гура (Польша)";
        QTest::newRow("е typed as ё") << "зелена"
                                      << "Зелёна-Гура (Польша)";
        // Latin typing is matched against Latin spellings of the Cyrillic letters, without regard
        // to case.
        QTest::newRow("war") << "war"
                             << "Варшава (Польша)";
        QTest::newRow("WAR") << "WAR"
                             << "Варшава (Польша)";
        QTest::newRow("varsh") << "varsh"
                               << "Варшава (Польша)";
        // The soft sign may be left out or typed as an apostrophe.
        QTest::newRow("gdansk, soft sign unwritten") << "gdansk"
                                                     << "Гданьск (Польша)";
        QTest::newRow("gdan'sk, soft sign written") << "gdan'sk"
                                                    << "Гданьск (Польша)";
        QTest::newRow("gd, the first in order") << "gd"
                                                << "Гданьск (Польша)";
        QTest::newRow("gdy") << "gdy"
                             << "Гдыня (Польша)";
        QTest::newRow("vilnius") << "vilnius"
                                 << "Вильнюс (Литва)";
        QTest::newRow("viln") << "viln"
                              << "Вильнюс (Литва)";
        QTest::newRow("vilnyus") << "vilnyus"
                                 << "Вильнюс (Литва)";
        QTest::newRow("minsk") << "minsk"
                               << "Минск (РБ)";
        QTest::newRow("mogilev") << "mogilev"
                                 << "Могилёв (РБ)";
        // A prefix may stop partway through a letter's multi-letter spelling; "szc" stops inside
        // "szcz" for Щ.
        QTest::newRow("stopped inside a letter: s of sh") << "s"
                                                          << "Санкт-Петербург (РФ)";
        QTest::newRow("stopped inside a letter: sc of szcz") << "szc"
                                                             << "Щецин (Польша)";
        QTest::newRow("shch") << "shche"
                              << "Щецин (Польша)";
        QTest::newRow("szczecin") << "szczecin"
                                  << "Щецин (Польша)";
        // Polish spellings such as rz and cz are accepted alongside zh and ch.
        QTest::newRow("rz for ж") << "rzesz"
                                  << "Жешув (Польша)";
        QTest::newRow("zh for ж") << "zhesh"
                                  << "Жешув (Польша)";
        // Letters with Polish diacritics such as ł and ź are accepted as typed.
        QTest::newRow("polish letters") << "łódź"
                                        << "Лодзь (Польша)";
        QTest::newRow("lodz") << "lodz"
                              << "Лодзь (Польша)";
        QTest::newRow("ch for ч") << "chenst"
                                  << "Ченстохова (Польша)";
        QTest::newRow("cz for ч") << "czenst"
                                  << "Ченстохова (Польша)";
        // A space in the typing matches the hyphen in the name, and the hyphen itself matches too.
        QTest::newRow("space for the hyphen") << "sankt p"
                                              << "Санкт-Петербург (РФ)";
        QTest::newRow("hyphen") << "санкт-п"
                                << "Санкт-Петербург (РФ)";
        QTest::newRow("ya") << "yaro"
                            << "Ярославль";
        QTest::newRow("ja") << "jaro"
                            << "Ярославль";
        QTest::newRow("yu") << "yur"
                            << "Юрмала";
        QTest::newRow("э") << "elk"
                           << "Элк (Польша)";
        QTest::newRow("shyaul") << "shyaul"
                                << "Шяуляй (Литва)";
        QTest::newRow("šiaul") << "šiaul"
                               << "Шяуляй (Литва)";
        // The whole name may be typed, including the bracketed country.
        QTest::newRow("to the end") << "minsk (rb)"
                                    << "Минск (РБ)";
        // Empty typing matches no name, so the chooser does not jump to the first row.
        QTest::newRow("nothing typed") << ""
                                       << "";
        QTest::newRow("no such city") << "xyz"
                                      << "";
        // Typing past the end of a name, or matching only inside it, finds nothing: the name must
        // begin with the whole prefix.
        QTest::newRow("past the name") << "minskk"
                                       << "";
        QTest::newRow("inside, not at the start") << "ansk"
                                                  << "";
        // Cyrillic and Latin letters may be mixed within one prefix.
        QTest::newRow("mixed scripts") << "минsk"
                                       << "Минск (РБ)";
    }

    void find()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        const int row = firstRow(typed);
        // Names are compared rather than rows, so a failure shows the city.
        QCOMPARE(row < 0 ? QString() : names.at(row), found);
    }

    // Every Cyrillic letter has a Latin spelling; only the signs may be
    // spelled with nothing.
    void everyLetterSpelled()
    {
        // Walks the contiguous lower-case block from а to я; ё lies outside this range in Unicode
        // and is not visited here.
        for (char16_t c = u'а'; c <= u'я'; ++c) {
            const QStringList spellings = latinSpellings(QChar(c));
            QVERIFY2(!spellings.isEmpty(), qPrintable(QString(QChar(c))));
            // Only ь and ъ may include the empty spelling, matching how "gdansk" skips the soft
            // sign.
            if (c != u'ь' && c != u'ъ')
                QVERIFY2(!spellings.contains(QString()), qPrintable(QString(QChar(c))));
        }
        // A Latin letter has no spellings of its own.
        QVERIFY(latinSpellings(QChar(u'w')).isEmpty());
    }

    // Keys within a second build one prefix; a longer pause starts anew;
    // Backspace takes back a letter; the prefix fades after the pause.
    void prefixTiming()
    {
        qint64 now = 100000;
        // The clock is injected: the lambda reads `now`, so the test moves time forward by hand,
        // in milliseconds.
        TypedPrefix prefix([&now] { return now; });
        QCOMPARE(prefix.type("w"), QStringLiteral("w"));
        now += 600;
        QCOMPARE(prefix.type("a"), QStringLiteral("wa"));
        // A pause of exactly gapMs still extends the prefix; only gapMs + 1 starts anew.
        now += TypedPrefix::gapMs; // exactly the gap still counts
        QCOMPARE(prefix.type("r"), QStringLiteral("war"));
        now += 300;
        QCOMPARE(prefix.backspace(), QStringLiteral("wa"));
        QCOMPARE(prefix.text(), QStringLiteral("wa"));
        // After more than the gap the prefix is gone even though no key was pressed.
        now += TypedPrefix::gapMs + 1;
        QCOMPARE(prefix.text(), QString());
        QCOMPARE(prefix.type("m"), QStringLiteral("m"));
        now += TypedPrefix::gapMs + 1;
        // Backspace on an expired or empty prefix gives empty text, and a repeat does the same.
        QCOMPARE(prefix.backspace(), QString());
        QCOMPARE(prefix.backspace(), QString());
        prefix.type("g");
        // clear() empties the prefix at once, without waiting for the gap.
        prefix.clear();
        QCOMPARE(prefix.text(), QString());
    }
};

QTEST_GUILESS_MAIN(TestTypeToFind)
#include "tst_typetofind.moc"
