// Parsing the point API's answers as a retrieval does on the user-interface
// thread: a 60-hour um4_60 answer (about 20 KB), the same with bare nan
// tokens (the copy that turns them into null), and the run list.
// Target: median under 1 ms for the 60-hour answer.

#include "bench/benchstats.h"
#include "data/pointanswer.h"
#include "demo/pointapi.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace skyfold;

namespace {

constexpr double targetMs = 1.0;
constexpr int warmUp = 20;
constexpr int runs = 501;

// Calls the parser warmUp times untimed, then times each of the runs calls. Any failed parse ends
// the whole process with 2, so a parser that breaks never reports a time.
double medianMs(const std::function<bool()> &parse)
{
    for (int i = 0; i < warmUp; ++i)
        parse();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        if (!parse()) {
            std::fprintf(stderr, "an answer did not parse\n");
            std::exit(2);
        }
        const auto b = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    return bench::median(std::move(times));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed run instant makes the generated bodies the same on every run, so figures compare
    // across runs.
    const QDateTime run(QDate(2026, 10, 31), QTime(12, 0), QTimeZone::utc());
    // Warsaw's coordinates, with the run given as seconds since the epoch.
    const demo::pointapi::Request warsaw { 52.2298, 21.0117, run.toSecsSinceEpoch() };
    const QByteArray plain
        = demo::pointapi::meteogramBody(warsaw, run, demo::pointapi::Variant::Normal);
    const QByteArray withNan
        = demo::pointapi::meteogramBody(warsaw, run, demo::pointapi::Variant::NanTokens);
    const QByteArray runList = demo::pointapi::runsBody(run, false);

    // has_value turns each parse result into the bool that medianMs checks.
    const double answer = medianMs([&] { return point::parsePointForecast(plain).has_value(); });
    const double nanAnswer
        = medianMs([&] { return point::parsePointForecast(withNan).has_value(); });
    const double list = medianMs([&] { return point::parseRuns(runList).has_value(); });
    std::printf("60-hour answer     %6lld B  median %.3f ms\n",
        static_cast<long long>(plain.size()), answer);
    std::printf("with nan tokens    %6lld B  median %.3f ms\n",
        static_cast<long long>(withNan.size()), nanAnswer);
    std::printf("run list           %6lld B  median %.3f ms\n",
        static_cast<long long>(runList.size()), list);
    // Both the plain answer and the one with nan tokens must be under the target.
    const bool met = std::max(answer, nanAnswer) < targetMs;
    std::printf("target: median under %.0f ms: %s\n", targetMs, met ? "met" : "MISSED");
    // Exit 1 when the target is missed; 2 is left for an answer that did not parse.
    return met ? 0 : 1;
}
