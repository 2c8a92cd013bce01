// Our drawing of the point forecast: the layout a reader relies on (seven
// captioned panels, local hours, night shading), gaps where values are
// missing, and the same layout at every pixel density.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

#include "data/placetime.h"
#include "data/pointanswer.h"
#include "meteogram/meteogramdrawing.h"
#include "tests/hostileanswers.h"

using namespace skyfold;
using namespace skyfold::meteogram;
using hourly::Series;

namespace {

constexpr double missingValue = std::numeric_limits<double>::quiet_NaN();
// 2026-12-16 12:00 UTC, a run of the 60-hour model.
constexpr qint64 run = 1797422400;

// A plausible forecast: every series present, values that move with the
// hour so that lines, bars and dots are all drawn.
hourly::Forecast synthetic(int hours = 60)
{
    hourly::Forecast f;
    f.fstart = QDateTime::fromSecsSinceEpoch(run, Qt::UTC);
    for (int s = 0; s < hourly::seriesCount; ++s) {
        hourly::TimeSeries ts;
        ts.firstTimestamp = run + 3600;
        ts.interval = 3600;
        for (int i = 0; i < hours; ++i) {
            const double w = std::sin(i / 6.0);
            double v = 0;
            switch (Series(s)) {
            case Series::AirTemperature:
                v = 2 + 4 * w;
                break;
            case Series::AirTemperatureMax:
            case Series::GroundTemperatureMax:
            case Series::FeelsLikeMax:
                v = 3 + 4 * w;
                break;
            case Series::AirTemperatureMin:
            case Series::GroundTemperatureMin:
            case Series::FeelsLikeMin:
                v = 1 + 4 * w;
                break;
            case Series::DewPoint:
                v = 4 * w - 1;
                break;
            case Series::FeelsLike:
                v = 4 * w - 2;
                break;
            case Series::Precipitation:
                v = 0.5 + 0.4 * w;
                break;
            case Series::PrecipitationMax:
                v = 1 + 0.5 * w;
                break;
            case Series::PrecipitationProbability:
                v = 50 + 30 * w;
                break;
            case Series::PrecipitationType:
                v = i >= 40 && i < 45 ? 2 : i >= 45 && i < 50 ? 3 : 1;
                break;
            case Series::Storm:
                v = i % 10 == 0 ? 0.5 : 0;
                break;
            case Series::Flash:
                v = i % 20 == 0 ? 30 : 0;
                break;
            case Series::Humidity:
                v = 80;
                break;
            case Series::TerrainPressure:
                v = 100000;
                break;
            case Series::SeaLevelPressure:
                v = 101300 + 500 * w;
                break;
            case Series::WindDirection:
                v = std::fmod(i * 15.0, 360.0);
                break;
            case Series::WindSpeed:
                v = 5 + 3 * w;
                break;
            case Series::WindGust:
                v = 10 + 4 * w;
                break;
            case Series::Visibility:
                v = 10000 + 8000 * w;
                break;
            case Series::CloudBase01:
            case Series::CloudBase25:
            case Series::CloudBase45:
            case Series::CloudBase65:
            case Series::CloudBase79:
                v = 0.3 + 0.4 * (s - int(Series::CloudBase01)) + 0.1 * w;
                break;
            case Series::CloudTop:
                v = 6 + w;
                break;
            case Series::Fog:
                v = i % 5 == 0 ? 0.5 : 0;
                break;
            default: // the cloud levels and the total, 0..1
                v = 0.5 + 0.4 * w;
                break;
            }
            ts.values.append(v);
        }
        f.series[size_t(s)] = ts;
    }
    return f;
}

Place warsaw()
{
    const GeoPoint at { 52.2297, 21.0122 };
    return { QStringLiteral("Варшава (Польша)"), { 406, 250 }, at,
        zoneForPlace(QStringLiteral("Варшава (Польша)"), at) };
}

Place moscowPlace()
{
    // Moscow's zone over the same cell, so that only the zone differs.
    Place p = warsaw();
    p.name = QStringLiteral("Москва (РФ)");
    p.zone = zoneForPlace(p.name, { 55.7558, 37.6173 });
    return p;
}

bool nearColor(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The device pixel at a logical point of the drawing.
QRgb pixelAt(const DrawnMeteogram &d, double x, double y)
{
    const qreal r = d.image.devicePixelRatio();
    return d.image.pixel(int(x * r), int(y * r));
}

// Dark text pixels inside a logical rectangle.
int ink(const DrawnMeteogram &d, const QRect &rect)
{
    int n = 0;
    const qreal r = d.image.devicePixelRatio();
    for (int y = int(rect.top() * r); y < int((rect.bottom() + 1) * r); ++y) {
        for (int x = int(rect.left() * r); x < int((rect.right() + 1) * r); ++x)
            n += qGray(d.image.pixel(x, y)) < 110;
    }
    return n;
}

qint64 timeOfIndex(int i)
{
    return run + 3600 + qint64(i) * 3600;
}

bool covers(const Trace *t, double x)
{
    if (!t)
        return false;
    return std::any_of(t->ranges.begin(), t->ranges.end(),
        [x](const XRange &r) { return r.from - 0.01 <= x && x <= r.to + 0.01; });
}

QByteArray recordedBody(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("../fixtures/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

hourly::Forecast recorded(const char *name)
{
    const auto parsed = point::parsePointForecast(recordedBody(name));
    if (!parsed)
        qFatal("fixture %s does not parse", name);
    return *parsed;
}

// Nothing a series drew lies beyond its plot, and every axis has a few
// finite ticks.
void verifyBounded(const DrawnMeteogram &d)
{
    for (const DrawnPanel &p : d.panels) {
        QVERIFY2(p.ticks.size() <= 64, qPrintable(p.caption));
        for (const double tick : p.ticks)
            QVERIFY2(std::isfinite(tick), qPrintable(p.caption));
        for (const Trace &t : p.traces) {
            for (const XRange &r : t.ranges) {
                QVERIFY2(r.from >= p.plotRect.left() - 4 && r.to <= p.plotRect.right() + 4,
                    qPrintable(QStringLiteral("%1: %2..%3").arg(p.caption).arg(r.from).arg(r.to)));
            }
        }
    }
}

} // namespace

class TestMeteogramDrawing : public QObject
{
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2x") << 2.0;
    }

    // Header, seven captioned panels top to bottom, the time axis; the same
    // logical layout at every density, the image as many device pixels.
    void layout()
    {
        QFETCH(qreal, ratio);
        const hourly::Forecast f = synthetic();
        const DrawnMeteogram d = drawMeteogram(f, warsaw(), ratio);
        QCOMPARE(d.image.size(), drawnSize * ratio);
        QCOMPARE(d.image.devicePixelRatio(), ratio);

        const QRect whole(QPoint(0, 0), drawnSize);
        QVERIFY(whole.contains(d.headerRect));
        int previousBottom = d.headerRect.bottom();
        for (int i = 0; i < panelCount; ++i) {
            const DrawnPanel &p = d.panels[size_t(i)];
            QCOMPARE(p.panel, allPanels[size_t(i)]);
            QCOMPARE(p.caption, caption(p.panel));
            QVERIFY(whole.contains(p.rect));
            QVERIFY2(p.rect.top() > previousBottom, qPrintable(p.caption));
            QVERIFY(p.rect.contains(p.plotRect));
            QVERIFY(p.rect.contains(p.captionRect));
            // The caption sits at the top left, above the plot.
            QVERIFY(p.captionRect.bottom() < p.plotRect.top());
            QVERIFY(p.captionRect.left() < p.plotRect.left());
            QVERIFY2(ink(d, p.captionRect) > 20, qPrintable(p.caption));
            previousBottom = p.rect.bottom();
        }
        QVERIFY(d.timeAxisRect.top() > previousBottom);
        QVERIFY(whole.contains(d.timeAxisRect));

        const DrawnMeteogram one = drawMeteogram(f, warsaw(), 1.0);
        QCOMPARE(d.headerRect, one.headerRect);
        QCOMPARE(d.timeAxisRect, one.timeAxisRect);
        for (int i = 0; i < panelCount; ++i) {
            QCOMPARE(d.panels[size_t(i)].rect, one.panels[size_t(i)].rect);
            QCOMPARE(d.panels[size_t(i)].plotRect, one.panels[size_t(i)].plotRect);
            QCOMPARE(d.panels[size_t(i)].captionRect, one.panels[size_t(i)].captionRect);
            QCOMPARE(d.panels[size_t(i)].traces.size(), one.panels[size_t(i)].traces.size());
            for (qsizetype t = 0; t < one.panels[size_t(i)].traces.size(); ++t)
                QCOMPARE(
                    d.panels[size_t(i)].traces[t].ranges, one.panels[size_t(i)].traces[t].ranges);
        }
        QCOMPARE(d.hourLabels.size(), one.hourLabels.size());
        for (qsizetype i = 0; i < d.hourLabels.size(); ++i) {
            QCOMPARE(d.hourLabels[i].text, one.hourLabels[i].text);
            QCOMPARE(d.hourLabels[i].x, one.hourLabels[i].x);
            QCOMPARE(d.hourLabels[i].rect, one.hourLabels[i].rect);
        }
        QCOMPARE(d.nights, one.nights);
    }

    // Every six local hours, left to right, none overlapping; the same
    // instants carry hours two apart in Moscow and Warsaw.
    void hourLabels()
    {
        const hourly::Forecast f = synthetic();
        const DrawnMeteogram w = drawMeteogram(f, warsaw());
        const DrawnMeteogram m = drawMeteogram(f, moscowPlace());
        for (const DrawnMeteogram *d : { &w, &m }) {
            QCOMPARE(d->hourLabels.size(), 8); // 48 hours from 13:00 (15:00)
            for (qsizetype i = 0; i < d->hourLabels.size(); ++i) {
                const TimeLabel &l = d->hourLabels[i];
                QCOMPARE(l.time.time().hour() % 6, 0);
                QCOMPARE(l.text, l.time.toString(QStringLiteral("HH")));
                QCOMPARE(l.x, d->xAt(l.time));
                QVERIFY(d->timeAxisRect.contains(l.rect));
                QVERIFY(ink(*d, l.rect) > 4);
                if (i > 0) {
                    const TimeLabel &prev = d->hourLabels[i - 1];
                    QCOMPARE(prev.time.secsTo(l.time), 6 * 3600);
                    QVERIFY(prev.x < l.x);
                    QVERIFY(!prev.rect.intersects(l.rect));
                }
            }
            for (qsizetype i = 1; i < d->dateLabels.size(); ++i)
                QVERIFY(d->dateLabels[i - 1].rect.right() < d->dateLabels[i].rect.left());
        }
        // A place without a zone gets the one of its name.
        Place unzoned = warsaw();
        unzoned.zone = QTimeZone();
        const DrawnMeteogram u = drawMeteogram(f, unzoned);
        QCOMPARE(u.hourLabels.size(), w.hourLabels.size());
        QCOMPARE(u.hourLabels.first().x, w.hourLabels.first().x);
        QCOMPARE(w.hourLabels.first().text, QStringLiteral("18"));
        QCOMPARE(m.hourLabels.first().text, QStringLiteral("18"));
        QCOMPARE(w.hourLabels.first().time.toUTC().time(), QTime(17, 0));
        QCOMPARE(m.hourLabels.first().time.toUTC().time(), QTime(15, 0));
        // The same text two hours earlier in Moscow: 16 pixels to the left.
        for (qsizetype i = 0; i < w.hourLabels.size(); ++i) {
            QCOMPARE(m.hourLabels[i].text, w.hourLabels[i].text);
            QCOMPARE(m.hourLabels[i].time.secsTo(w.hourLabels[i].time), 2 * 3600);
            QCOMPARE(w.hourLabels[i].x - m.hourLabels[i].x, 2 * w.hourWidth);
        }
        // Midnights carry the Russian weekday and date.
        const auto dates = [](const DrawnMeteogram &d) {
            QStringList out;
            for (const TimeLabel &l : d.dateLabels)
                out << l.text;
            return out;
        };
        QCOMPARE(dates(w), QStringList({ "ср 16.12", "чт 17.12", "пт 18.12" }));
        QCOMPARE(w.dateLabels[1].time,
            QDateTime(QDate(2026, 12, 17), QTime(0, 0), w.axisStart.timeZone()));
    }

    void header()
    {
        const DrawnMeteogram d = drawMeteogram(synthetic(), warsaw());
        QCOMPARE(d.headerTitle, QStringLiteral("Варшава (Польша)"));
        QVERIFY2(d.headerDetails.startsWith(QStringLiteral("ячейка 406/250 · 52,23° с. ш.")),
            qPrintable(d.headerDetails));
        // Sunrise and sunset of the run's local day, 16 December.
        static const QRegularExpression sun(QStringLiteral("восход 07:(39|40), заход 15:2[2-4]"));
        QVERIFY2(d.headerDetails.contains(sun), qPrintable(d.headerDetails));
        QVERIFY2(d.headerDetails.endsWith(QStringLiteral("время местное, UTC+1")),
            qPrintable(d.headerDetails));
        QVERIFY(ink(d, d.headerRect) > 200);
    }

    // Dark between sunset and sunrise: in December Warsaw is dark at 02:00
    // and light at noon, in the data and in the pixels of every panel.
    void nightShading()
    {
        hourly::Forecast f = synthetic();
        for (auto &s : f.series)
            std::fill(s->values.begin(), s->values.end(), missingValue);
        const DrawnMeteogram d = drawMeteogram(f, warsaw());
        const QTimeZone zone = d.axisStart.timeZone();
        const double night = d.xAt(QDateTime(QDate(2026, 12, 17), QTime(2, 30), zone));
        const double noon = d.xAt(QDateTime(QDate(2026, 12, 17), QTime(12, 30), zone));
        const double dusk = d.xAt(QDateTime(QDate(2026, 12, 16), QTime(15, 40), zone));
        const auto inNight = [&](double x) {
            return std::any_of(d.nights.begin(), d.nights.end(),
                [x](const XRange &r) { return r.from <= x && x <= r.to; });
        };
        QVERIFY(inNight(night));
        QVERIFY(inNight(dusk));
        QVERIFY(!inNight(noon));
        QCOMPARE(d.nights.size(), 2); // the evening of the run, one full night
        const QRgb shade = markStyle(Mark::Night).color;
        for (const DrawnPanel &p : d.panels) {
            const double y = p.plotRect.top() + 3.5;
            QVERIFY2(nearColor(pixelAt(d, night, y), shade, 2), qPrintable(p.caption));
            QVERIFY2(nearColor(pixelAt(d, noon, y), colors::background, 2), qPrintable(p.caption));
        }
    }

    void gap_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("missing");
        const auto row
            = [](const char *tag, Series s, Panel p, Mark style, double missing = missingValue) {
                  QTest::newRow(tag) << int(s) << int(p) << int(style) << missing;
              };
        row("air temperature line", Series::AirTemperature, Panel::Temperature, Mark::Temperature);
        row("air temperature, fill value", Series::AirTemperature, Panel::Temperature,
            Mark::Temperature, -327276480.0);
        row("temperature band", Series::AirTemperatureMax, Panel::Temperature,
            Mark::TemperatureRange);
        row("precipitation bars", Series::Precipitation, Panel::Precipitation, Mark::Rain);
        row("pressure line", Series::SeaLevelPressure, Panel::Pressure, Mark::Pressure);
        row("wind line", Series::WindSpeed, Panel::WindSpeed, Mark::WindMean);
        row("wind arrows", Series::WindDirection, Panel::WindDirection, Mark::WindDirection);
        row("visibility line", Series::Visibility, Panel::CloudBaseVisibility, Mark::Visibility);
        row("visibility, fill value", Series::Visibility, Panel::CloudBaseVisibility,
            Mark::Visibility, -327276480.0);
        row("cloud base dots, fill value", Series::CloudBase79, Panel::CloudBaseVisibility,
            Mark::CloudBase79, -327276480.0);
        row("low cloud area", Series::CloudLow, Panel::CloudCoverFog, Mark::CloudLow);
        row("total cover line", Series::CloudTotal, Panel::CloudCoverFog, Mark::CloudTotal);
    }

    // Missing values in the middle leave a gap: no ink of the series between
    // its neighbours, never a drop to zero or a spike.
    void gap()
    {
        QFETCH(int, series);
        QFETCH(int, panel);
        QFETCH(int, style);
        QFETCH(double, missing);
        hourly::Forecast f = synthetic();
        auto &values = f.series[size_t(series)]->values;
        for (int i = 20; i < 28; ++i)
            values[i] = missing;
        const DrawnMeteogram d = drawMeteogram(f, warsaw());
        const DrawnPanel &p = d.panels[size_t(panel)];
        const Trace *t = p.trace(Mark(style));
        QVERIFY(t);
        const DrawnMeteogram whole = drawMeteogram(synthetic(), warsaw());
        const double first = d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(20), Qt::UTC));
        const double last = d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(27), Qt::UTC));
        QVERIFY2(std::any_of(t->ranges.begin(), t->ranges.end(),
                     [&](const XRange &r) { return r.to < first; }),
            "drawn before the gap");
        QVERIFY2(std::any_of(t->ranges.begin(), t->ranges.end(),
                     [&](const XRange &r) { return r.from > last; }),
            "drawn after the gap");
        for (int i = 20; i < 28; ++i) {
            const double x = d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(i), Qt::UTC));
            QVERIFY2(!covers(t, x), qPrintable(QStringLiteral("ink at hour %1").arg(i)));
        }
        // Without the gap the same trace spans it.
        const Trace *full = whole.panels[size_t(panel)].trace(Mark(style));
        QVERIFY(covers(full, d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(23), Qt::UTC))));

        // The pixels agree for the opaque colours: none in the gap's middle.
        const QRgb color = markStyle(Mark(style)).color;
        if (qAlpha(color) == 255 && color != 0xFFFFFFFF && color != 0xFF000000) {
            const double x = d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(23), Qt::UTC)) + 3;
            int found = 0;
            for (int y = p.plotRect.top() + 1; y < p.plotRect.bottom(); ++y)
                found += nearColor(pixelAt(d, x, y + 0.5), color, 8);
            QCOMPARE(found, 0);
            const double xw = whole.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(23), Qt::UTC));
            int foundWhole = 0;
            for (int y = p.plotRect.top() + 1; y < p.plotRect.bottom(); ++y) {
                for (double dx : { -3.0, 0.0, 3.0 })
                    foundWhole += nearColor(pixelAt(whole, xw + dx, y + 0.5), color, 8);
            }
            QVERIFY(foundWhole > 0);
        }
    }

    // A model without some series (the global one lacks fifteen) still
    // draws all seven panels, the absent series simply not.
    void absentSeries_data()
    {
        QTest::addColumn<QList<int>>("absent");
        QTest::addColumn<QList<int>>("undrawn");
        const auto list = [](std::initializer_list<Series> s) {
            QList<int> out;
            for (Series x : s)
                out << int(x);
            return out;
        };
        const auto styles = [](std::initializer_list<Mark> s) {
            QList<int> out;
            for (Mark x : s)
                out << int(x);
            return out;
        };
        QTest::newRow("global model") << list({ Series::AirTemperatureMax,
            Series::AirTemperatureMin, Series::GroundTemperatureMax, Series::GroundTemperatureMin,
            Series::FeelsLikeMax, Series::FeelsLikeMin, Series::Storm, Series::PrecipitationMax,
            Series::CloudBase01, Series::CloudBase25, Series::CloudBase45, Series::CloudBase65,
            Series::CloudBase79, Series::CloudTop, Series::CloudVeryLow })
                                      << styles({ Mark::TemperatureRange, Mark::GroundTemperature,
                                             Mark::Storm, Mark::Lightning, Mark::CloudBase01,
                                             Mark::CloudBase79, Mark::CloudTop, Mark::CloudVeryLow,
                                             Mark::PrecipitationMax });
        QTest::newRow("no pressure, no wind")
            << list({ Series::SeaLevelPressure, Series::WindSpeed, Series::WindGust,
                   Series::WindDirection })
            << styles({ Mark::Pressure, Mark::WindMean, Mark::WindGust, Mark::WindDirection });
        QTest::newRow("no precipitation kind")
            << list({ Series::PrecipitationType }) << styles({ Mark::Snow, Mark::Sleet });
    }

    void absentSeries()
    {
        QFETCH(QList<int>, absent);
        QFETCH(QList<int>, undrawn);
        hourly::Forecast f = synthetic();
        for (int s : absent)
            f.series[size_t(s)].reset();
        const DrawnMeteogram d = drawMeteogram(f, warsaw());
        QCOMPARE(d.image.size(), drawnSize);
        for (const DrawnPanel &p : d.panels) {
            QVERIFY(ink(d, p.captionRect) > 20);
            for (int s : undrawn) {
                const Trace *t = p.trace(Mark(s));
                QVERIFY2(!t || t->ranges.isEmpty(), qPrintable(p.caption));
            }
        }
        // What is there is still drawn.
        QVERIFY(d.panels[0].trace(Mark::Temperature));
        QVERIFY(!d.panels[0].trace(Mark::Temperature)->ranges.isEmpty());
        QVERIFY(!d.panels[6].trace(Mark::CloudTotal)->ranges.isEmpty());
        QCOMPARE(d.hourLabels.size(), 8);
    }

    // The recorded answers: the 60-hour model has every panel inked, its
    // cloud bases break where the service wrote its fill value; the global
    // model's 240 hours and fifteen null series fit the same picture. Both
    // show the horizon's 48 hours, the first and the last inside the frame.
    void recordedAnswers()
    {
        const hourly::Forecast um = recorded("um4_60_warszawa_2026-10-31.json");
        const DrawnMeteogram d = drawMeteogram(um, warsaw());
        QCOMPARE(d.hours, 48);
        QCOMPARE(d.hourWidth, 480.0 / 48.5);
        QVERIFY2(d.headerDetails.contains(QStringLiteral("UTC+1")), qPrintable(d.headerDetails));
        QCOMPARE(d.hourLabels.first().time,
            QDateTime(QDate(2026, 10, 31), QTime(18, 0), d.axisStart.timeZone()));
        QCOMPARE(d.dateLabels.first().text, QStringLiteral("сб 31.10"));
        const std::pair<Panel, Mark> main[] = {
            { Panel::Temperature, Mark::Temperature },
            { Panel::Precipitation, Mark::Rain },
            { Panel::Pressure, Mark::Pressure },
            { Panel::WindSpeed, Mark::WindGust },
            { Panel::WindDirection, Mark::WindDirection },
            { Panel::CloudBaseVisibility, Mark::CloudBase01 },
            { Panel::CloudCoverFog, Mark::CloudTotal },
        };
        for (const auto &[panel, series] : main) {
            const Trace *t = d.panels[size_t(panel)].trace(series);
            QVERIFY2(t && !t->ranges.isEmpty(), qPrintable(caption(panel)));
        }
        // One line from the first hour to the 48th, both clear of the frame
        // lines (at the plot's edge pixels).
        const Trace *air = d.panels[0].trace(Mark::Temperature);
        QCOMPARE(air->ranges.size(), 1);
        QCOMPARE(air->ranges.first().from, d.axisX + d.hourWidth);
        QCOMPARE(air->ranges.first().to, d.xAt(d.axisStart.addSecs(48 * 3600)));
        QVERIFY(air->ranges.first().from >= d.panels[0].plotRect.left() + 0.5 + 4);
        QVERIFY(air->ranges.first().to <= d.panels[0].plotRect.right() + 0.5 - 4);
        // cldbse79 has 25 missing of 60: dots only where a base is given
        // within the 48 hours.
        const auto &bases = um.get(hourly::Series::CloudBase79)->values;
        const Trace *dots = d.panels[5].trace(Mark::CloudBase79);
        QVERIFY(dots);
        for (qsizetype i = 0; i < bases.size(); ++i) {
            const double x = d.xAt(QDateTime::fromSecsSinceEpoch(
                um.get(hourly::Series::CloudBase79)->timeAt(i), Qt::UTC));
            QCOMPARE(covers(dots, x), std::isfinite(bases[i]) && i < 48);
        }

        const hourly::Forecast gfs = recorded("achelminski_meteogram_gfs_warszawa.json");
        const DrawnMeteogram g = drawMeteogram(gfs, warsaw());
        QCOMPARE(g.hourWidth, d.hourWidth);
        QCOMPARE(g.hourLabels.size(), 8);
        QCOMPARE(g.dateLabels.first().text, QStringLiteral("вт 03.11"));
        const QList<XRange> arrows = g.panels[4].trace(Mark::WindDirection)->ranges;
        QVERIFY(arrows.size() > 10);
        for (qsizetype i = 1; i < arrows.size(); ++i)
            QVERIFY(arrows[i - 1].to < arrows[i].from);
        QVERIFY(!g.panels[6].trace(Mark::CloudVeryLow));
        QVERIFY(!g.panels[5].trace(Mark::CloudBase01));
        const QList<XRange> gfsAir = g.panels[0].trace(Mark::Temperature)->ranges;
        QCOMPARE(gfsAir.size(), 1);
        QCOMPARE(gfsAir.first().to, g.xAt(g.axisStart.addSecs(48 * 3600)));
        verifyBounded(g);
    }

    // An answer longer than any model's shows its first 48 hours, and
    // nothing is drawn beyond the plot.
    void longAnswer()
    {
        const DrawnMeteogram d = drawMeteogram(synthetic(1000), warsaw());
        QCOMPARE(d.hourWidth, 480.0 / 48.5);
        QCOMPARE(d.panels[0].trace(Mark::Temperature)->ranges.last().to,
            d.xAt(d.axisStart.addSecs(48 * 3600)));
        verifyBounded(d);
    }

    // The forecast area of the window, with the floating buttons over it:
    // portrait (the star and the menu button; with two favourites the side
    // arrows too) and landscape beside the legend, at 1× and 2×. Every panel
    // whole, text at its usual size, no fewer pixels an hour than before,
    // and under every button nothing but the background.
    void canvas_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("buttons");
        QTest::addColumn<qreal>("ratio");
        const QList<QRect> portrait { QRect(503, 16, 41, 41), QRect(484, 755, 56, 56) };
        const QList<QRect> arrows
            = portrait + QList<QRect> { QRect(30, 382, 66, 66), QRect(494, 382, 66, 66) };
        const QList<QRect> landscape { QRect(903, 16, 41, 41), QRect(884, 615, 56, 56),
            QRect(894, 296, 66, 66) };
        for (const qreal ratio : { 1.0, 2.0 }) {
            const QByteArray at = ratio == 1 ? " 1x" : " 2x";
            QTest::newRow("portrait" + at) << QSize(560, 831) << portrait << ratio;
            QTest::newRow("portrait, favourites" + at) << QSize(560, 831) << arrows << ratio;
            QTest::newRow("landscape" + at) << QSize(960, 691) << landscape << ratio;
            QTest::newRow("landscape, no legend" + at)
                << QSize(1280, 691) << (landscape + QList<QRect> { QRect(30, 296, 66, 66) })
                << ratio;
        }
    }

    void canvas()
    {
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, buttons);
        QFETCH(qreal, ratio);
        const DrawnMeteogram usual = drawMeteogram(synthetic(), warsaw());
        const DrawnMeteogram d = drawMeteogram(synthetic(), warsaw(), ratio, { size, buttons });
        QCOMPARE(d.size, size);
        QCOMPARE(d.image.size(), size * ratio);
        QVERIFY(d.rightScales);
        QVERIFY(d.hourWidth >= 8);
        QCOMPARE(d.hourLabels.size(), usual.hourLabels.size());
        QCOMPARE(d.hourLabels.first().rect.height(), usual.hourLabels.first().rect.height());
        QList<QRect> parts { d.headerRect, d.timeAxisRect };
        for (size_t i = 0; i < panelCount; ++i) {
            const DrawnPanel &p = d.panels[i];
            QVERIFY2(p.shown(), qPrintable(p.caption));
            QVERIFY2(p.plotRect.height() >= 0.75 * usual.panels[i].plotRect.height(),
                qPrintable(p.caption));
            QCOMPARE(p.captionRect.height(), usual.panels[i].captionRect.height());
            QVERIFY2(ink(d, p.captionRect) > 20, qPrintable(p.caption));
            parts << p.rect;
        }
        for (const TimeLabel &l : d.hourLabels + d.dateLabels)
            parts << l.rect;
        for (const QRect &button : buttons) {
            for (const QRect &part : parts)
                QVERIFY2(!part.intersects(button),
                    qPrintable(QStringLiteral("(%1,%2 %3x%4)")
                                   .arg(part.x())
                                   .arg(part.y())
                                   .arg(part.width())
                                   .arg(part.height())));
            const QRect device(button.topLeft() * ratio, button.size() * ratio);
            for (int y = device.top(); y <= device.bottom(); ++y) {
                for (int x = device.left(); x <= device.right(); ++x)
                    QCOMPARE(d.image.pixel(x, y), colors::background);
            }
        }
        // The same answer on the same canvas: the same drawing.
        QCOMPARE(drawMeteogram(synthetic(), warsaw(), ratio, { size, buttons }).image, d.image);
    }

    // A canvas too small for every panel at its least height gives up the
    // header's second line, then panels in the stated order; the temperature
    // stays, the text keeps its size and the menu button stays clear. The
    // humidity goes with a plot of clouds too short for a third line.
    void smallCanvas()
    {
        const int captionHeight
            = drawMeteogram(synthetic(), warsaw()).panels[0].captionRect.height();
        qsizetype goneBefore = 0;
        for (int height = 820; height >= 100; height -= 20) {
            const QRect menu(484, height - 76, 56, 56);
            const DrawnMeteogram d
                = drawMeteogram(synthetic(), warsaw(), 1.0, { QSize(560, height), { menu } });
            QCOMPARE(d.size, QSize(560, std::max(height, 160)));
            QList<Panel> gone;
            for (const Panel p : panelsGivingWay) {
                if (!d.panels[size_t(p)].shown())
                    gone << p;
            }
            for (const DrawnPanel &p : d.panels) {
                QCOMPARE(p.shown(), !gone.contains(p.panel));
                if (p.shown())
                    QCOMPARE(p.captionRect.height(), captionHeight);
                else
                    QVERIFY(p.traces.isEmpty());
            }
            QVERIFY2(std::equal(gone.begin(), gone.end(), panelsGivingWay.begin()),
                qPrintable(QString::number(height)));
            QVERIFY(gone.size() >= goneBefore);
            goneBefore = gone.size();
            QVERIFY(d.panels[0].shown());
            if (!gone.isEmpty())
                QVERIFY(d.headerDetails.isEmpty());
            const DrawnPanel &clouds = d.panels[size_t(Panel::CloudCoverFog)];
            QCOMPARE(bool(clouds.trace(Mark::Humidity)),
                clouds.shown() && clouds.plotRect.height() >= 60);
            if (height >= 160) {
                for (int y = menu.top(); y <= menu.bottom(); ++y) {
                    for (int x = menu.left(); x <= menu.right(); ++x)
                        QCOMPARE(d.image.pixel(x, y), colors::background);
                }
            }
        }
        QCOMPARE(goneBefore, panelsGivingWay.size());
    }

    // A bar is as high as its amount, to the fraction of a device pixel; an
    // amount too small for one is a thin ring clear of the base, never a bar.
    void precipitationBars_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void precipitationBars()
    {
        QFETCH(qreal, ratio);
        hourly::Forecast f = synthetic();
        for (const Series s :
            { Series::PrecipitationMax, Series::PrecipitationProbability, Series::Storm })
            f.series[size_t(s)].reset();
        QList<double> &mean = f.series[size_t(Series::Precipitation)]->values;
        std::fill(mean.begin(), mean.end(), 0.0);
        std::fill(f.series[size_t(Series::PrecipitationType)]->values.begin(),
            f.series[size_t(Series::PrecipitationType)]->values.end(), 1.0);
        mean[40] = 4.0; // a scale of 5 mm
        mean[10] = 2.0; // at midnight
        mean[20] = 1.23; // in the morning
        mean[30] = 0.02; // 0.38 pixels, in the evening
        const DrawnMeteogram d = drawMeteogram(f, warsaw(), ratio);
        const DrawnPanel &p = d.panels[size_t(Panel::Precipitation)];
        QCOMPARE(p.ticks.last(), 5.0);
        const double perMm = (p.plotRect.height() - 1) / 5.0;
        const int base = int(std::lround((p.plotRect.bottom()) * ratio)); // the frame's row
        const QRgb bar = markStyle(Mark::Rain).color;
        const auto column = [&](int i) {
            const double centre
                = d.xAt(QDateTime::fromSecsSinceEpoch(timeOfIndex(i), Qt::UTC)) - d.hourWidth / 2;
            return int(centre * ratio);
        };
        for (const int i : { 10, 20 }) {
            // Coverage of the bar's colour over the background beside it,
            // an hour earlier (no precipitation), row by row up from the base.
            double covered = 0;
            for (int y = base - 1; y > p.plotRect.top() * ratio; --y) {
                const int background = qRed(d.image.pixel(column(i - 1), y));
                const int shown = qRed(d.image.pixel(column(i), y));
                covered
                    += std::clamp(double(background - shown) / (background - qRed(bar)), 0.0, 1.0);
            }
            QVERIFY2(std::abs(covered - mean[i] * perMm * ratio) <= 0.6,
                qPrintable(QStringLiteral("%1: %2 device pixels for %3")
                               .arg(i)
                               .arg(covered)
                               .arg(mean[i] * perMm * ratio)));
            QVERIFY(covers(p.trace(Mark::Rain), column(i) / ratio));
        }
        const double tiny = column(30) / ratio;
        QVERIFY(covers(p.trace(Mark::PrecipitationTrace), tiny));
        QVERIFY(!covers(p.trace(Mark::Rain), tiny));
        QVERIFY(!covers(p.trace(Mark::PrecipitationTrace), column(20) / ratio));
        // Nothing right on the base, some ink just above it.
        for (int y = base - int(ratio); y < base; ++y)
            QCOMPARE(d.image.pixel(column(30), y), d.image.pixel(column(29), y));
        int ring = 0;
        for (int y = base - int(8 * ratio); y < base; ++y)
            ring += d.image.pixel(column(30), y) != d.image.pixel(column(29), y);
        QVERIFY(ring > 0);
    }

    // Answers that parse but carry numbers no weather has: the parser leaves
    // out what is physically impossible, and the drawing survives even the
    // numbers it is handed unchecked, with few ticks and nothing off its plots.
    void hostileNumbers_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = test::hostileAnswers(recordedBody("um4_60_warszawa_2026-10-31.json"));
        for (qsizetype i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << int(i);
    }

    void hostileNumbers()
    {
        QFETCH(int, row);
        const test::HostileAnswer answer
            = test::hostileAnswers(recordedBody("um4_60_warszawa_2026-10-31.json")).at(row);
        const auto parsed = point::parsePointForecast(answer.body);
        QVERIFY2(bool(parsed) == answer.parses, parsed ? "parses" : qPrintable(parsed.error()));
        if (parsed) {
            QCOMPARE(parsed->dropped[size_t(answer.series)], answer.dropped);
            for (int s = 0; s < hourly::seriesCount; ++s) {
                for (const double v : parsed->series[size_t(s)]->values)
                    QVERIFY(std::isnan(v) || hourly::possibleRange(hourly::Series(s)).contains(v));
            }
            const DrawnMeteogram d = drawMeteogram(*parsed, warsaw());
            QCOMPARE(d.image.size(), drawnSize);
            verifyBounded(d);
            QCOMPARE(d.hourLabels.size(), 8);
        }
        if (answer.unchecked) {
            const DrawnMeteogram d = drawMeteogram(*answer.unchecked, warsaw(), 2.0);
            QCOMPARE(d.image.size(), drawnSize * 2);
            verifyBounded(d);
        }
    }

    // Nothing to show: the frame, axes, captions and hours, and no ink of
    // any series; without even a run time, no hours but still the panels.
    void allMissing()
    {
        hourly::Forecast f = synthetic();
        for (auto &s : f.series)
            std::fill(s->values.begin(), s->values.end(), missingValue);
        const DrawnMeteogram d = drawMeteogram(f, warsaw());
        QCOMPARE(d.hourLabels.size(), 8);
        for (const DrawnPanel &p : d.panels) {
            QVERIFY(ink(d, p.captionRect) > 20);
            for (const Trace &t : p.traces)
                QVERIFY2(t.ranges.isEmpty(), qPrintable(p.caption));
            // No series colour anywhere in the plot.
            for (int y = p.plotRect.top() + 2; y < p.plotRect.bottom() - 1; y += 3) {
                for (int x = p.plotRect.left() + 2; x < p.plotRect.right() - 1; x += 3) {
                    const QRgb c = pixelAt(d, x + 0.5, y + 0.5);
                    QVERIFY2(qRed(c) == qGreen(c) || nearColor(c, markStyle(Mark::Night).color, 3)
                            || nearColor(c, colors::grid, 3)
                            || nearColor(c, colors::gridMidnight, 3),
                        qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                       .arg(p.caption)
                                       .arg(x)
                                       .arg(y)
                                       .arg(c, 8, 16)));
                }
            }
        }

        const DrawnMeteogram empty = drawMeteogram(hourly::Forecast {}, warsaw(), 2.0);
        QCOMPARE(empty.image.size(), drawnSize * 2);
        QVERIFY(empty.hourLabels.isEmpty());
        QVERIFY(empty.nights.isEmpty());
        for (const DrawnPanel &p : empty.panels)
            QVERIFY(ink(empty, p.captionRect) > 20);
    }
};

QTEST_MAIN(TestMeteogramDrawing)
#include "tst_meteogramdrawing.moc"
