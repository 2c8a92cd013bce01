// Our meteogram from the answer to the picture on screen: parse a recorded
// answer and draw from it at 1x (and, for information, at 2x), for the point
// API's 60-hour answer and MET Norway's nine-day one. Target for each:
// parse + draw median under 15 ms at 1x. Then the hostile answers of the
// drawing's tests: no number may make the drawing slow. And the hours in
// words that go with each drawing (60 cards and the summary), made anew even
// for a kept drawing: under 2 ms.

#include "bench/benchstats.h"
#include "data/metnoanswer.h"
#include "data/placetime.h"
#include "data/pointanswer.h"
#include "meteogram/hourvalues.h"
#include "meteogram/meteogramdrawing.h"
#include "tests/hostileanswers.h"

#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace skyfold;
using bench::median;

namespace {

constexpr double targetMs = 15.0;
constexpr double hoursTargetMs = 2.0;
constexpr int warmUp = 3;
constexpr int runs = 51;
constexpr int hostileRuns = 11;

using Parser = Result<hourly::Forecast> (*)(QByteArrayView);
using clock = std::chrono::steady_clock;

double ms(clock::time_point a, clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Prints the figures of one answer; whether the target was met, or none
// when the answer cannot be had.
std::optional<bool> measure(
    const char *label, const char *path, Parser parser, const meteogram::Place &place)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the recorded answer %s\n", path);
        return std::nullopt;
    }
    const QByteArray body = file.readAll();
    std::vector<double> parse, draw, both, draw2x, landscape2x, words;
    qsizetype hoursOf = 0;
    // A landscape window's forecast area with the star, the next-favourite
    // arrow and the menu button over it: what a resize draws again.
    const meteogram::Canvas wide { QSize(960, 691),
        { QRect(903, 16, 41, 41), QRect(894, 296, 66, 66), QRect(884, 615, 56, 56) } };
    for (int i = 0; i < warmUp + runs; ++i) {
        const auto t0 = clock::now();
        const auto forecast = parser(body);
        const auto t1 = clock::now();
        if (!forecast) {
            std::fprintf(
                stderr, "the recorded answer does not parse: %s\n", qPrintable(forecast.error()));
            return std::nullopt;
        }
        const meteogram::DrawnMeteogram drawn = meteogram::drawMeteogram(*forecast, place);
        const auto t2 = clock::now();
        const meteogram::DrawnMeteogram sharp = meteogram::drawMeteogram(*forecast, place, 2.0);
        const auto t3 = clock::now();
        const meteogram::DrawnMeteogram across
            = meteogram::drawMeteogram(*forecast, place, 2.0, wide);
        const auto t4 = clock::now();
        const hours::HourTable table
            = hours::hourTable(*forecast, drawn, place.zone, drawn.axisStart.toSecsSinceEpoch());
        const auto t5 = clock::now();
        if (drawn.image.size() != meteogram::drawnSize
            || sharp.image.size() != meteogram::drawnSize * 2
            || across.image.size() != wide.size * 2 || table.summary.isEmpty()) {
            std::fprintf(stderr, "unexpected picture size or no hours\n");
            return std::nullopt;
        }
        if (i < warmUp)
            continue;
        parse.push_back(ms(t0, t1));
        draw.push_back(ms(t1, t2));
        both.push_back(ms(t0, t2));
        draw2x.push_back(ms(t2, t3));
        landscape2x.push_back(ms(t3, t4));
        words.push_back(ms(t4, t5));
        hoursOf = table.hours.size();
    }
    std::printf("%s, %lld B, median of %d: parse %.2f ms, draw %.2f ms, "
                "parse + draw %.2f ms (draw at 2x %.2f ms; 960x691 around three buttons at 2x "
                "%.2f ms)\n",
        label, static_cast<long long>(body.size()), runs, median(parse), median(draw), median(both),
        median(draw2x), median(landscape2x));
    std::printf("%s, median of %d: its %lld hours in words and the summary %.3f ms (target "
                "under %.0f ms: %s)\n",
        label, runs, static_cast<long long>(hoursOf), median(words), hoursTargetMs,
        median(words) < hoursTargetMs ? "met" : "MISSED");
    return median(both) < targetMs && median(words) < hoursTargetMs;
}

meteogram::Place placeAt(const QString &name, GeoPoint location)
{
    return { name, cellAt(location), location, zoneForPlace(name, location) };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const meteogram::Place place
        = placeAt(QStringLiteral("Варшава (Польша)"), { 52.2298, 21.0117 });
    const auto pointMet
        = measure("point forecast", SKYFOLD_POINT_FIXTURE, point::parsePointForecast, place);
    const auto metnoMet = measure("MET Norway", SKYFOLD_METNO_FIXTURE, metno::parseForecast,
        placeAt(QStringLiteral("Осло (Норвегия)"), { 59.0, 10.0 }));
    if (!pointMet || !metnoMet)
        return 2;
    const bool met = *pointMet && *metnoMet;
    std::printf(
        "target: parse + draw median under %.0f ms: %s\n", targetMs, met ? "met" : "MISSED");

    // The hostile answers of the drawing's table test: parsed and drawn at
    // 1x, as the application meets them, and their numbers drawn unchecked
    // at 2x. The worst median of each is what counts.
    QFile file(QStringLiteral(SKYFOLD_POINT_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray body = file.readAll();
    struct Worst
    {
        double ms = 0;
        QString name;
        void add(const std::vector<double> &times, const char *answer)
        {
            if (!times.empty() && median(times) > ms) {
                ms = median(times);
                name = QString::fromUtf8(answer);
            }
        }
    };
    Worst checked, unchecked;
    for (const test::HostileAnswer &answer : test::hostileAnswers(body)) {
        std::vector<double> parsedTimes, uncheckedTimes;
        for (int i = 0; i < warmUp + hostileRuns; ++i) {
            const auto t0 = clock::now();
            if (const auto parsed = point::parsePointForecast(answer.body))
                meteogram::drawMeteogram(*parsed, place);
            const auto t1 = clock::now();
            if (answer.unchecked)
                meteogram::drawMeteogram(*answer.unchecked, place, 2.0);
            if (i < warmUp)
                continue;
            parsedTimes.push_back(ms(t0, t1));
            if (answer.unchecked)
                uncheckedTimes.push_back(ms(t1, clock::now()));
        }
        checked.add(parsedTimes, answer.name);
        unchecked.add(uncheckedTimes, answer.name);
    }
    const bool hostileMet = checked.ms < targetMs;
    std::printf("hostile answers, worst median of %d: parse + draw at 1x %.2f ms (%s); their "
                "numbers drawn unchecked at 2x %.2f ms (%s)\n",
        hostileRuns, checked.ms, qPrintable(checked.name), unchecked.ms,
        qPrintable(unchecked.name));
    std::printf("target: hostile parse + draw under %.0f ms as well: %s\n", targetMs,
        hostileMet ? "met" : "MISSED");
    return met && hostileMet ? 0 : 1;
}
