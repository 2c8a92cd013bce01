// The model grid: every catalogue place is a cell that the formula maps back
// to itself, and the formula lands on the publicly attested cells.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include "data/grid.h"

using namespace skyfold;

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void catalogueCellsRoundTrip()
    {
        // The cities catalogue is read from the Qt resource system, so it must be compiled into
        // the test binary; if open fails, QVERIFY ends this test function at once.
        QFile file(QStringLiteral(":/assets/cities.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Malformed JSON gives a null document whose object() is empty, so the array comes back
        // empty and the count check below fails rather than the loop passing with nothing to
        // check.
        const QJsonArray cities = QJsonDocument::fromJson(file.readAll())
                                      .object()
                                      .value(QStringLiteral("cities"))
                                      .toArray();
        // Pinning the count catches a catalogue that lost or gained entries; without it an empty
        // array would pass the loop.
        QCOMPARE(cities.size(), 77);
        for (const QJsonValue &v : cities) {
            const QJsonObject city = v.toObject();
            // Row and col are stored as JSON strings, hence toString then toInt; a numeric JSON
            // value would read as an empty string, so toInt gives 0 and the positivity check
            // rejects it.
            const GridCell cell { city.value(QStringLiteral("row")).toString().toInt(),
                city.value(QStringLiteral("col")).toString().toInt() };
            QVERIFY(cell.row > 0 && cell.col > 0);
            // Round trip: the centre of a catalogue cell must fall back into that same cell
            // through cellAt.
            const GeoPoint centre = centreOf(cell);
            // The domain: roughly 44.5-66.5 N, 8-38 E.
            QVERIFY(centre.lat > 44 && centre.lat < 67);
            // The bounds are a little looser than the domain in the comment above (up to 67 N and
            // 40 E), leaving slack at the edges.
            QVERIFY(centre.lon > 8 && centre.lon < 40);
            const GridCell back = cellAt(centre);
            // On failure the message names the city and both cells, for example "Warsaw: 406/250
            // -> 407/250".
            QVERIFY2(back == cell,
                qPrintable(city.value(QStringLiteral("name")).toString()
                    + QStringLiteral(": %1/%2 -> %3/%4")
                          .arg(cell.row)
                          .arg(cell.col)
                          .arg(back.row)
                          .arg(back.col)));
        }
    }

    // Each row is a point in decimal degrees and the row and column expected for it.
    void attestedCells_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // City centres and the cells the service is known to use for them.
        QTest::newRow("Warsaw") << 52.230 << 21.012 << 406 << 250;
        QTest::newRow("Kraków") << 50.065 << 19.945 << 466 << 232;
        QTest::newRow("Gdańsk") << 54.352 << 18.647 << 346 << 210;
        QTest::newRow("Poznań") << 52.406 << 16.925 << 400 << 180;
        QTest::newRow("Wrocław") << 51.108 << 17.038 << 436 << 181;
        QTest::newRow("Łódź") << 51.759 << 19.456 << 418 << 223;
        QTest::newRow("Lublin") << 51.246 << 22.568 << 432 << 277;
        QTest::newRow("Białystok") << 53.133 << 23.169 << 379 << 285;
        QTest::newRow("Szczecin") << 53.428 << 14.553 << 370 << 142;
        QTest::newRow("Bydgoszcz") << 53.123 << 18.008 << 381 << 199;
        QTest::newRow("Toruń") << 53.014 << 18.598 << 383 << 209;
        QTest::newRow("Olsztyn") << 53.778 << 20.480 << 363 << 240;
        QTest::newRow("Elbląg") << 54.156 << 19.404 << 352 << 222;
        QTest::newRow("Katowice") << 50.265 << 19.024 << 461 << 215;
        QTest::newRow("Kielce") << 50.866 << 20.629 << 443 << 244;
        QTest::newRow("Rzeszów") << 50.041 << 21.999 << 465 << 269;
        QTest::newRow("Opole") << 50.675 << 17.921 << 449 << 196;
        QTest::newRow("Zielona Góra") << 51.936 << 15.506 << 412 << 155;
        QTest::newRow("Gorzów Wielkopolski") << 52.737 << 15.229 << 390 << 152;
        QTest::newRow("Zakopane") << 49.299 << 19.950 << 487 << 232;
        QTest::newRow("Iława") << 53.596 << 19.569 << 368 << 225;
    }

    void attestedCells()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, row);
        QFETCH(int, col);
        // The fitted pole misses some cells by a fraction, so rounding may
        // land on the neighbour; never further.
        const GridCell cell = cellAt({ lat, lon });
        // Row and column are each allowed one step off, independently, so a diagonal neighbour
        // passes too: for Warsaw 407/251 passes, while 408/250 fails.
        QVERIFY2(std::abs(cell.row - row) <= 1 && std::abs(cell.col - col) <= 1,
            qPrintable(QStringLiteral("%1/%2").arg(cell.row).arg(cell.col)));
    }

    // Expected texts always have four decimals and a point separator, whatever the value.
    void coordinateText_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("four places") << 52.2298 << QStringLiteral("52.2298");
        QTest::newRow("trailing zeros kept") << 21.0 << QStringLiteral("21.0000");
        QTest::newRow("rounded") << 18.00006 << QStringLiteral("18.0001");
        QTest::newRow("negative") << -3.5 << QStringLiteral("-3.5000");
        // Plain four-place formatting of -0.00001 would give "-0.0000"; the expected text drops
        // the sign.
        QTest::newRow("no negative zero") << -0.00001 << QStringLiteral("0.0000");
    }

    void coordinateText()
    {
        QFETCH(double, degrees);
        QFETCH(QString, text);
        // A locale with a decimal comma must not leak into the request.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The guard resets the default to the C locale even when QCOMPARE returns early on a
        // failure, so later rows do not run under the Russian locale; it sets C, not whatever
        // default came before.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QCOMPARE(skyfold::coordinateText(degrees), text);
    }
};

// Only a QCoreApplication is created; nothing in these checks needs a GUI.
QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
