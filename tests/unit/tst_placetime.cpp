// The local time of a place: its zone from the catalogue's country suffix
// (or the nearest capital), and sunrise and sunset against published times.
#include <QTest>

#include "data/placetime.h"

using namespace skyfold;

// Data-driven Qt Test cases for zoneForPlace and sunTimes. Each slot ending in _data fills rows,
// and the slot of the same name without that ending fetches them by column name.
class TestPlaceTime : public QObject
{
    Q_OBJECT

private slots:
    void zone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QByteArray>("zone");
        // The tag names the case in failure output. The place name is decoded from UTF-8 so that
        // Cyrillic and Polish letters reach zoneForPlace intact.
        const auto row
            = [](const char *tag, const char *name, double lat, double lon, const char *zone) {
                  QTest::newRow(tag) << QString::fromUtf8(name) << lat << lon << QByteArray(zone);
              };
        row("Russia, Kaliningrad", "Калининград (РФ)", 54.706, 20.511, "Europe/Kaliningrad");
        // This place is marked as Russian yet is expected in Kaliningrad's zone rather than
        // Moscow's, so the suffix alone does not fix the zone for Russian places.
        row("Russia, east of the region", "Гусев (РФ)", 54.592, 22.200, "Europe/Kaliningrad");
        row("Russia, Saint Petersburg", "Санкт-Петербург (РФ)", 59.939, 30.314, "Europe/Moscow");
        // Pskov lies far nearer to Riga than to Moscow, so this row shows that a known suffix
        // outranks the nearest-capital rule.
        row("Russia, Pskov", "Псков (РФ)", 57.814, 28.350, "Europe/Moscow");
        row("Belarus", "Гродно (РБ)", 53.678, 23.830, "Europe/Minsk");
        row("Poland", "Варшава (Польша)", 52.230, 21.012, "Europe/Warsaw");
        row("Lithuania", "Клайпеда (Литва)", 55.703, 21.144, "Europe/Vilnius");
        row("Latvia", "Лиепая (Латвия)", 56.505, 21.011, "Europe/Riga");
        row("Estonia", "Нарва (Эстония)", 59.377, 28.190, "Europe/Tallinn");
        // Without a suffix the nearest capital decides.
        row("no suffix, near Kaliningrad", "Светлый", 54.675, 20.134, "Europe/Kaliningrad");
        row("no suffix, near Tallinn", "Tallinn harbour", 59.45, 24.77, "Europe/Tallinn");
        row("no suffix, near Minsk", "Борисов", 54.23, 28.50, "Europe/Minsk");
        row("no suffix, in Poland", "Łódź", 51.76, 19.46, "Europe/Warsaw");
        // A suffix outside the known list is treated like no suffix, and Berlin, west of every
        // listed place, is expected to fall to Warsaw as the nearest capital.
        row("unknown suffix", "Берлин (Германия)", 52.52, 13.40, "Europe/Warsaw");
        // The suffix is recognised only at the end of the name, so a leading marker is ignored and
        // Pskov is placed by the nearest capital, which is expected to be Riga.
        row("suffix not at the end", "(РФ) Псков", 57.814, 28.350, "Europe/Riga");
    }

    void zone()
    {
        QFETCH(QString, name);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QByteArray, zone);
        const QTimeZone z = zoneForPlace(name, { lat, lon });
        // Validity is checked first so that an invalid result fails with a clear message before
        // the id comparison.
        QVERIFY(z.isValid());
        QCOMPARE(z.id(), zone);
    }

    void sun_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("sunrise");
        QTest::addColumn<QString>("sunset");
        // The published times are written as local HH:mm in ASCII, so Latin-1 decoding is enough.
        const auto row = [](const char *tag, double lat, double lon, const char *zone, QDate d,
                             const char *rise, const char *set) {
            QTest::newRow(tag) << lat << lon << QByteArray(zone) << d << QString::fromLatin1(rise)
                               << QString::fromLatin1(set);
        };
        row("Warsaw, winter solstice", 52.2297, 21.0122, "Europe/Warsaw", QDate(2026, 12, 21),
            "07:43", "15:25");
        row("Warsaw, summer time", 52.2297, 21.0122, "Europe/Warsaw", QDate(2026, 6, 21), "04:14",
            "21:01");
        row("Kaliningrad, winter", 54.7104, 20.4522, "Europe/Kaliningrad", QDate(2026, 12, 21),
            "08:59", "16:13");
        row("Kaliningrad, summer", 54.7104, 20.4522, "Europe/Kaliningrad", QDate(2026, 6, 21),
            "04:01", "21:19");
        // Even at this latitude on the longest day, the sun still rises and sets, so the kind must
        // stay Normal.
        row("Saint Petersburg, white nights", 59.939, 30.314, "Europe/Moscow", QDate(2026, 6, 21),
            "03:35", "22:26");
        row("Moscow, winter", 55.7558, 37.6173, "Europe/Moscow", QDate(2026, 12, 21), "08:57",
            "15:58");
        row("Riga, autumn", 56.9496, 24.1052, "Europe/Riga", QDate(2026, 10, 31), "07:31", "16:43");
    }

    void sun()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QString, sunrise);
        QFETCH(QString, sunset);
        const QTimeZone z(zone);
        const SunTimes s = sunTimes({ lat, lon }, date, z);
        // Every row lies below the polar circle, so a real rise and set must exist. Both must fall
        // on the requested local date, and sunrise must carry the requested zone.
        QCOMPARE(s.kind, SunTimes::Kind::Normal);
        QCOMPARE(s.sunrise.date(), date);
        QCOMPARE(s.sunset.date(), date);
        QCOMPARE(s.sunrise.timeZone(), z);
        const auto near = [&](const QDateTime &got, const QString &want) {
            // Building the expected time in zone z applies summer time automatically, so the June
            // Warsaw row compares 04:14 in daylight-saving time, not in standard time.
            const QDateTime expected(date, QTime::fromString(want, QStringLiteral("HH:mm")), z);
            // secsTo is signed, so taking the absolute value allows an error in either direction.
            // With 120 s of tolerance, a published 07:43 accepts any result from 07:41:00 to
            // 07:45:00.
            const qint64 off = std::abs(got.secsTo(expected));
            QVERIFY2(off <= 120,
                qPrintable(
                    got.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" vs ") + want));
        };
        near(s.sunrise, sunrise);
        near(s.sunset, sunset);
    }

    // Beyond the polar circle the sun stays up in June and down in December.
    void polar()
    {
        const GeoPoint murmansk { 68.97, 33.08 };
        const QTimeZone moscow("Europe/Moscow");
        const SunTimes june = sunTimes(murmansk, QDate(2026, 6, 21), moscow);
        QCOMPARE(june.kind, SunTimes::Kind::PolarDay);
        // In both polar cases the outcome is carried by kind alone and both times are left
        // invalid, so a caller must check kind or validity before showing a time.
        QVERIFY(!june.sunrise.isValid() && !june.sunset.isValid());
        const SunTimes december = sunTimes(murmansk, QDate(2026, 12, 21), moscow);
        QCOMPARE(december.kind, SunTimes::Kind::PolarNight);
        QVERIFY(!december.sunrise.isValid() && !december.sunset.isValid());
        // An invalid date gives no times rather than nonsense.
        const SunTimes none = sunTimes(murmansk, QDate(), moscow);
        // For the invalid date only sunrise is checked, and no kind is asserted.
        QVERIFY(!none.sunrise.isValid());
    }
};

// The generated main needs no GUI application object, since only dates, zones and coordinates are
// used. The moc include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPlaceTime)
#include "tst_placetime.moc"
