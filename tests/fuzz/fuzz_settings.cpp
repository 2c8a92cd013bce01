// libFuzzer target: any bytes as the body of a 200 answer for the settings
// document must arrive without a crash: text that is not UTF-8 is the empty
// document, a picture address that is not http(s) is never taken, and the
// update check ends in a notice or its warning.
// Build and run: see tests/fuzz/README.md.

#include "base/appinfo.h"
#include "base/appstate.h"
#include "base/endpoints.h"
#include "base/http.h"
#include "base/log.h"
#include "base/remotesettings.h"
#include "tests/fakeappinfo.h"
#include "tests/fuzz/fuzzapp.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    skyfold::test::fuzzApplication();
    static QNetworkAccessManager nam;
    static skyfold::HttpClient http(nam);
    static skyfold::test::FakeAppInfo installed(QStringLiteral("118"));

    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = skyfold::settingsDocumentText(200, body);
    if (text != QLatin1String("{}") && text.toUtf8() != body
        && text.toUtf8() != body.sliced(qMin(3, body.size())))
        __builtin_trap(); // only a byte order mark may be dropped

    const skyfold::Endpoints endpoints = skyfold::defaultEndpoints();
    skyfold::AppState state(endpoints);
    const QString defaultTemplate = state.forecastUrlTemplate();
    int steps = 0;
    skyfold::RemoteSettings remote(
        state, endpoints, http, installed, [&steps](std::function<void()> step) {
            ++steps;
            step();
        });
    QStringList lines;
    {
        skyfold::LogTap tap([&lines](const QString &line) { lines << line; });
        auto arrival = remote.arrive(text);
        if (!arrival.isReady())
            __builtin_trap(); // nothing here waits on the network
    }
    if (!state.remoteSettings())
        __builtin_trap();
    const QString urlTemplate = state.forecastUrlTemplate();
    if (urlTemplate != defaultTemplate) {
        const QUrl url(urlTemplate);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            __builtin_trap();
    }
    // No page frame here: a newer build and a failed check both warn, once.
    if (steps > 1
        || lines.count(
               QStringLiteral("-> WARNING: Information about updates is currently unavailable ..."))
            > steps)
        __builtin_trap();
    return 0;
}
