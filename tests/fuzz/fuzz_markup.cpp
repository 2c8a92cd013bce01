// libFuzzer target: any UTF-16 text, lone surrogates included, must parse
// and turn into rich text without a crash or a hang.
//
// Build with clang, instrumenting the library too, e.g.
//   CC=clang CXX=clang++ cmake -B build-fuzz -G Ninja \
//     -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address"
//   ninja -C build-fuzz fuzz_markup && build-fuzz/tests/unit/fuzz_markup -max_total_time=60
// (clang 14 fails on the library's coroutines when UBSan is added.)

#include "markup/paragraph.h"
#include "markup/parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    skyfold::Parser parser;
    const skyfold::StyledRun root = parser.parseText(text);
    const skyfold::RichText rich = skyfold::toRichText(root);
    if (rich.html.isEmpty())
        __builtin_trap(); // the paragraph wrapper is always there
    return 0;
}
