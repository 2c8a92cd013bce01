// The forecast picture's in-memory pipeline as a retrieval runs it on the
// user-interface thread: decode the downloaded PNG, crop the advertising
// band, and make the picture that is shown (encoded as PNG, its pixels shown
// without a second decode). Target: median under 5 ms.

#include "base/http.h"
#include "bench/benchstats.h"
#include "picture/imageex.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace skyfold;
using bench::median;

namespace {

// Compared with the median of the decode, crop and show time together, once for each PNG variant.
constexpr double targetMs = 5.0;
// Warm-up passes run the full pipeline and its checks, but their times are dropped.
constexpr int warmUp = 5;
constexpr int runs = 101;

// A 540 x 660 meteogram: a header band, seven panels with grid, curves, bars
// and labels, time labels at the bottom.
QImage meteogram()
{
    // 540 by 660; the check after the crop expects 540 by 540, so 120 rows fewer.
    QImage image(540, 660, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, 540, 120, QColor(0xE8, 0xEE, 0xF4));
    p.setPen(QColor(0x30, 0x40, 0x60));
    p.setFont(QFont("DejaVu Sans", 14, QFont::Bold));
    p.drawText(QRect(0, 20, 540, 40), Qt::AlignCenter, "Numerical weather forecast");
    p.setFont(QFont("DejaVu Sans", 9));
    p.drawText(QRect(0, 60, 540, 40), Qt::AlignCenter, "Model UM 4 km  run 2026-10-09 12 UTC");

    const int left = 64;
    const int plotWidth = 412;
    const char *names[] = { "T [C]", "Prec [mm]", "P [hPa]", "V [m/s]", "Dir", "Cb [m]", "Cl [%]" };
    // Panel tops are 130 + 70 × panel and each panel is 58 high, so the last one spans 550 to 608
    // and leaves room for the time labels at y 650.
    for (int panel = 0; panel < 7; ++panel) {
        const int top = 130 + panel * 70;
        const QRect area(left, top, plotWidth, 58);
        p.fillRect(area, QColor(0xF7, 0xF7, 0xF0));
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DotLine));
        for (int h = 0; h <= 48; h += 3) {
            // Integer division: h = 3 gives 64 + 1236 / 48 = 64 + 25 = 89.
            const int x = left + h * plotWidth / 48;
            p.drawLine(x, top, x, top + 58);
        }
        for (int y = top; y <= top + 58; y += 14)
            p.drawLine(left, y, left + plotWidth, y);
        p.setPen(Qt::black);
        p.drawRect(area);
        p.drawText(4, top + 32, names[panel]);

        // Panels 1 and 6 draw 48 bars, each 20 ± 18, so 2 to 38 pixels high, inside the 58-pixel
        // panel.
        if (panel == 1 || panel == 6) {
            for (int h = 0; h < 48; ++h) {
                const int height = int(20 + 18 * std::sin(h * 0.4 + panel));
                // Each bar is 412 / 48 − 2 = 6 pixels wide, set 1 pixel in from its slot.
                p.fillRect(left + h * plotWidth / 48 + 1, top + 58 - height, plotWidth / 48 - 2,
                    height, panel == 1 ? QColor(0x40, 0x80, 0xE0) : QColor(0x90, 0x90, 0x90));
            }
        } else {
            QPainterPath curve;
            for (int h = 0; h <= 48; ++h) {
                const QPointF point(
                    left + h * plotWidth / 48.0, top + 29 + 22 * std::sin(h * 0.25 + panel * 0.7));
                h == 0 ? curve.moveTo(point) : curve.lineTo(point);
            }
            p.setPen(QPen(panel == 0 ? QColor(0xE0, 0x30, 0x30) : QColor(0x20, 0x60, 0x20), 2));
            p.drawPath(curve);
        }
        p.setPen(Qt::black);
        for (int h = 0; h <= 48; h += 12)
            p.drawText(left + plotWidth + 6, top + 10 + h, QString::number(h));
    }
    for (int h = 0; h <= 48; h += 6)
        p.drawText(left + h * plotWidth / 48 - 8, 650, QString::number((12 + h) % 24));
    return image;
}

// Encodes in memory the bytes that a download would bring.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The processor time of this thread: on a machine shared with builds the
// elapsed time also counts the time others held the processor.
double threadCpuMs()
{
    timespec now {};
    // POSIX clock that counts only the processor time of the calling thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Example: 2 s and 500000000 ns give 2500 ms.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Returns the median in milliseconds.
double run(const char *label, const QByteArray &downloaded, HttpClient &http)
{
    std::vector<double> total, decode, crop, show, cpu;
    for (int i = 0; i < warmUp + runs; ++i) {
        // A fresh object on every pass, so nothing decoded earlier carries over; the bytes are set
        // before the clocks start, so only decode, crop and show are timed.
        ImageEx image(http);
        image.setNetworkBytes(downloaded);
        using clock = std::chrono::steady_clock;
        const double cpu0 = threadCpuMs();
        const auto t0 = clock::now();
        image.decode();
        const auto t1 = clock::now();
        // Crops with the image's own full size; a false result is treated as out of memory, and
        // the run exits with status 2.
        if (!image.imageCrop(image.width(), image.height())) {
            std::fprintf(stderr, "the crop found no memory\n");
            std::exit(2);
        }
        const auto t2 = clock::now();
        // Taking the shown picture is the third timed phase.
        const QImage shown = image.picture().image;
        const auto t3 = clock::now();
        const double cpu1 = threadCpuMs();
        // Checked on warm-up passes too, since the warm-up skip comes after it.
        if (shown.size() != QSize(540, 540)) {
            std::fprintf(stderr, "unexpected result %dx%d\n", shown.width(), shown.height());
            std::exit(2);
        }
        if (i < warmUp)
            continue;
        // Turns two steady_clock points into milliseconds as a double.
        const auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        total.push_back(ms(t0, t3));
        decode.push_back(ms(t0, t1));
        crop.push_back(ms(t1, t2));
        show.push_back(ms(t2, t3));
        // Processor time over the same span as the total, for comparison with the elapsed time.
        cpu.push_back(cpu1 - cpu0);
    }
    std::printf("%-22s %7lld B  median %6.2f ms  (decode %.2f, crop %.2f, "
                "PNG and picture shown %.2f; processor %.2f)\n",
        label, static_cast<long long>(downloaded.size()), median(total), median(decode),
        median(crop), median(show), median(cpu));
    return median(total);
}

} // namespace

int main(int argc, char **argv)
{
    // An empty value counts as unset here, and the offscreen platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QNetworkAccessManager nam;
    HttpClient http(nam);

    const QImage picture = meteogram();
    // Chart servers often write palette PNGs; true colour is the heavier case.
    const double palette = run("palette 540x660",
        png(picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)), http);
    const double trueColor = run("true colour 540x660", png(picture), http);
    // Both medians must be under the target for exit status 0.
    const bool met = palette < targetMs && trueColor < targetMs;
    std::printf("target: median under %.0f ms: %s\n", targetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
