/*
 * Checks, without any network, how parseServicePage turns a page's bytes and its Content-Type
 * header into a run stamp or an error. Each row of parse_data gives a body, a header, whether
 * parsing should succeed and the stamp expected; parse calls the parser once per row and compares
 * the stamp or the error text. The rows cover which charset is chosen, which bytes count as broken
 * text, where the script tag must stand and how the stamp is built.
 */
#include "data/servicepage.h"

#include <QtTest>

using namespace skyfold;

namespace {

const QByteArray scriptTag = "<script language='JavaScript'>";
// UM_YYYY takes no part in the stamp: 2024051706 is SYYYY, SMM, SDD and SST joined, 2024 + 05 + 17
// + 06.
const QByteArray runVariables
    = R"(var UM_YYYY=2026;var UM_SYYYY="2024";var UM_SMM="05";var UM_SDD="17";var UM_SST="06";</script>)";

} // namespace

class TestServicePage : public QObject
{
    Q_OBJECT

private slots:
    // Bytes and header in, the run or the reason out, no network between.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("runStamp");

        const QByteArray page = scriptTag + runVariables;
        // With no charset label, 0xB1 and 0xFF are read as ISO-8859-1, so the page still parses.
        QTest::newRow("no charset: ISO-8859-1") << page + "\xB1\xFF"
                                                << "text/html" << true << "2024051706";
        QTest::newRow("no header at all") << page << "" << true << "2024051706";
        QTest::newRow("the service's ISO-8859-2")
            << page + "\xB1"
            << "text/html; charset=ISO-8859-2" << true << "2024051706";
        QTest::newRow("quoted label, any case")
            << page << R"(text/html; CharSet="utf-8")" << true << "2024051706";
        QTest::newRow("valid UTF-8") << page + "\xD0\x9E"
                                     << "text/html; charset=utf-8" << true << "2024051706";
        // A lone 0xD0 starts a UTF-8 sequence that never ends, so the row fails.
        QTest::newRow("broken UTF-8") << page + "\xD0"
                                      << "text/html; charset=utf-8" << false << "";
        QTest::newRow("stray byte in UTF-8") << page + "\xFF"
                                             << "text/html; charset=UTF-8" << false << "";
        // 0xFF, which fails under UTF-8, passes here because an unknown label falls back to
        // ISO-8859-1.
        QTest::newRow("unknown label read as ISO-8859-1")
            << page + "\xFF"
            << "text/html; charset=x-nonsense" << true << "2024051706";
        QTest::newRow("upper-case tag") << "<SCRIPT LANGUAGE='JAVASCRIPT'>" + runVariables
                                        << "text/html" << true << "2024051706";
        // A single leading space is enough to lose the stamp, though parsing still succeeds.
        QTest::newRow("tag not first") << " " + page << "text/html" << true << "";
        QTest::newRow("other page")
            << QByteArray("<html><body>404</body></html>") << "text/html" << true << "";
        QTest::newRow("empty body") << QByteArray() << "text/html" << true << "";
        // Missing variables add nothing: SYYYY 2024 and SST 18 give 202418.
        QTest::newRow("missing parts stay empty")
            << scriptTag + R"(var UM_SYYYY="2024";var UM_SST="18";)"
            << "text/html" << true << "202418";
        // A value holding a non-digit is dropped whole: 20x4 goes, leaving 05, 17 and 06.
        QTest::newRow("digits only")
            << scriptTag + R"(UM_SYYYY="20x4";UM_SMM="05";UM_SDD="17";UM_SST="06";)"
            << "text/html" << true << "051706";
    }

    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(bool, ok);
        QFETCH(QString, runStamp);

        const Result<ServicePage> page = parseServicePage(body, contentType);
        QCOMPARE(page.has_value(), ok);
        // The error ends with the label as the header spelled it, after '=': UTF-8 stays
        // upper-case.
        if (ok)
            QCOMPARE(page->runStamp, runStamp);
        else
            QCOMPARE(page.error(),
                QStringLiteral("The service page is not valid text in its character set ")
                    + contentType.section(QLatin1Char('='), 1));
    }
};

QTEST_GUILESS_MAIN(TestServicePage)
#include "tst_servicepage.moc"
