// libFuzzer target: any bytes as MET Norway's answer, from the parser to the
// pixels of our meteogram (offscreen, on one of the window's canvases). What
// parses holds at most the hourly steps drawn and only possible values, and
// its drawing keeps clear of the buttons and costs less than a second of
// processor time, with few finite ticks on every axis; memory is bounded by
// libFuzzer's own limits (see tests/fuzz/README.md).
// Build and run: see tests/fuzz/README.md.

#include "data/metnoanswer.h"
#include "meteogram/meteogramdrawing.h"
#include "tests/fuzz/drawnbounds.h"
#include "tests/fuzz/fuzzapp.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skyfold;
    test::fuzzGuiApplication();
    static const meteogram::Place place
        = test::warmedPlace(QStringLiteral("Осло (Норвегия)"), { 59.9139, 10.7522 });

    const test::CpuTimer took;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = metno::parseForecast(input);
    if (!parsed)
        return 0;
    for (const auto &series : parsed->series) {
        if (series && series->values.size() > metno::maxHours + 1)
            __builtin_trap();
    }
    test::holdsOnlyPossibleValues(*parsed);
    test::drawWithinBounds(*parsed, place, input, took);
    return 0;
}
