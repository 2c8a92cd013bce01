// skyfold-assetgen: draws every picture under assets/ that is ours — the
// legend, the panel masks, the QR code of the download page, the gesture
// help picture and the application icon. Run through the "assets" target.
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>

#include <cmath>
#include <cstdio>
#include <functional>

#include <qrencode.h>

#include "base/endpoints.h"
#include "demo/picturelayout.h"
#include "meteogram/meteogramstyle.h"

using namespace skyfold::meteogram;

namespace {

QColor rgba(QRgb c)
{
    // QColor's QRgb constructor sets alpha to 255, so fromRgba is needed to keep the alpha byte of
    // the 0xAARRGGBB constants in the style.
    return QColor::fromRgba(c);
}

bool save(const QImage &img, const QString &path)
{
    // Creates the target's parent directories first, so a fresh output directory such as the one
    // given by --out works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "skyfold-assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Reports the image's pixel size, which for an @2x variant is twice its logical size.
    std::printf("%s %dx%d\n", qPrintable(QDir::cleanPath(path)), img.width(), img.height());
    return true;
}

// A picture of w by h logical pixels drawn for a screen of the given ratio:
// painted in logical coordinates, so that an @2x variant lies exactly over
// the 1x one when Qt shows it at the same logical size.
QImage transparentImage(int w, int h, int ratio = 1)
{
    QImage img(w * ratio, h * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    // A new QImage is not initialised, so it must be cleared to transparency before anything is
    // drawn.
    img.fill(Qt::transparent);
    return img;
}

QString atRatio(const QString &name, int ratio)
{
    if (ratio == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@%1x").arg(ratio) + name.mid(dot);
}

// --- masks ------------------------------------------------------------------

// Captions for the part of a meteogram below its header band. Everything but
// the captions stays fully transparent, and the captions are see-through
// enough for a curve under them to stay readable.
QImage mask(int width, int ratio)
{
    const Layout layout = Layout::forWidth(width);
    // The picture has the size of the layout's body only, so that it lies over the part of the
    // meteogram below the header band.
    QImage img = transparentImage(layout.bodySize().width(), layout.bodySize().height(), ratio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The 540-wide layout gets a font size of 10, every other width 11.
    const QFont f = font(width == 540 ? 10 : 11, true);
    p.setFont(f);
    const QFontMetrics fm(f);
    for (Panel panel : allPanels) {
        const QRect band = layout.panelBand(panel);
        const QString text = caption(panel);
        // The box begins half a pixel in, so its 1 px outline falls on whole pixels; it is the
        // text's advance plus 10 wide, leaving 5 px on each side of the centred caption, and 3 px
        // less high than the caption row.
        const QRectF box(
            2.5, band.top() + 1.5, fm.horizontalAdvance(text) + 10, layout.captionHeight() - 3);
        p.setPen(QPen(QColor(0x60, 0x7D, 0x8B, 150), 1));
        p.setBrush(QColor(255, 255, 255, 165));
        p.drawRoundedRect(box, 3, 3);
        p.setPen(QColor(0x26, 0x32, 0x38, 235));
        p.drawText(box, Qt::AlignCenter, text);
    }
    return img;
}

// --- legend -----------------------------------------------------------------

enum class Swatch {
    Line,
    LineSquares,
    Bars,
    Dots,
    Fill,
    Shades,
    // What only our drawing of the point forecast shows.
    Band, // a translucent band around a line
    Whiskers, // a range per hour
    Stems, // thin stems over bars
    Arrows, // arrows along the time axis
    Triangles, // markers along the top of a panel
    BaseShades, // five dots from white to black
    Levels, // the four cloud levels side by side
};

// One legend line: a swatch drawn in the style of the given mark, followed by its description.
struct Item
{
    Swatch swatch;
    Mark mark;
    QString text;
};

// One legend block: a title with its units and the lines under it, drawn in list order.
struct Section
{
    QString title;
    QString units;
    QList<Item> items;
};

void drawSwatch(QPainter &p, const QRectF &r, Swatch swatch, Mark mark)
{
    // The mark's style supplies the colour, the line width and the pen style the swatch draws
    // with.
    const MarkStyle st = markStyle(mark);
    const QColor c = rgba(st.color);
    // Saving and restoring the painter keeps this swatch's pen, brush and antialiasing from
    // reaching the legend text drawn afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = r.center().y();
    switch (swatch) {
    case Swatch::Line:
    case Swatch::LineSquares:
        // Flat caps end the line exactly at the swatch's left and right edges; the width is half a
        // pixel more than the style's.
        p.setPen(QPen(c, st.width + 0.5, st.pen, Qt::FlatCap));
        p.drawLine(QPointF(r.left(), mid), QPointF(r.right(), mid));
        if (swatch == Swatch::LineSquares) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // Two 5×5 squares centred on the line, 6 px in from each end: the right one runs from
            // right − 11 to right − 6.
            p.drawRect(QRectF(r.left() + 6, mid - 2.5, 5, 5));
            p.drawRect(QRectF(r.right() - 11, mid - 2.5, 5, 5));
        }
        break;
    case Swatch::Bars: {
        // Bar heights as fractions of the swatch height; each bar is a quarter of the width, less
        // one pixel, so gaps separate them.
        const double h[] = { 0.5, 1.0, 0.7, 0.35 };
        const double w = r.width() / 4;
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(r.left() + i * w + 0.5, r.bottom() - h[i] * r.height(), w - 1,
                           h[i] * r.height()),
                c);
        break;
    }
    case Swatch::Dots:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(
                QPointF(r.left() + 4 + i * (r.width() - 8) / 3, mid + (i % 2 ? -2 : 2)), 2.4, 2.4);
        break;
    case Swatch::Fill:
        p.fillRect(r, c);
        p.setPen(QPen(rgba(colors::frame), 1));
        p.setBrush(Qt::NoBrush);
        // Shrinking by half a pixel puts the 1 px frame on whole pixels inside the swatch.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Swatch::Band: {
        QPainterPath band;
        band.moveTo(r.left(), mid - 1);
        // The band is a closed shape of two curves, its upper edge rising to the right and its
        // lower edge falling to the left; the temperature line is then drawn across it.
        band.cubicTo(r.left() + 10, mid - 6, r.right() - 10, mid - 2, r.right(), mid - 5);
        band.lineTo(r.right(), mid + 3);
        band.cubicTo(r.right() - 10, mid + 5, r.left() + 10, mid + 1, r.left(), mid + 5);
        band.closeSubpath();
        p.fillPath(band, c);
        p.setPen(QPen(rgba(markStyle(Mark::Temperature).color), 2));
        p.drawLine(QPointF(r.left(), mid + 2), QPointF(r.right(), mid - 1));
        break;
    }
    case Swatch::Whiskers: {
        // Whisker ends as pixel offsets from the top of the swatch, which is 12 px high in the
        // legend.
        const double lo[] = { 3, 1, 4, 2, 3 };
        const double hi[] = { 9, 10, 8, 11, 9 };
        for (int i = 0; i < 5; ++i) {
            // Rounding down and adding half a pixel centres each 1 px whisker on a pixel column so
            // it stays sharp.
            const double x = std::floor(r.left() + 3 + i * (r.width() - 6) / 4) + 0.5;
            p.setPen(QPen(c, 1));
            p.drawLine(QPointF(x, r.top() + lo[i]), QPointF(x, r.top() + hi[i]));
            p.drawLine(QPointF(x - 1.5, r.top() + lo[i]), QPointF(x + 1.5, r.top() + lo[i]));
            p.drawLine(QPointF(x - 1.5, r.top() + hi[i]), QPointF(x + 1.5, r.top() + hi[i]));
        }
        break;
    }
    case Swatch::Stems: {
        // Stems over the rain's bars, in the bars' colour made lighter.
        const QColor bar = rgba(markStyle(Mark::Rain).color);
        QColor stem = bar;
        stem.setAlphaF(float(precipitationMaxOpacity));
        const double h[] = { 0.3, 0.5, 0.25 };
        const double top[] = { 0.8, 1.0, 0.6 };
        const double w = r.width() / 3;
        for (int i = 0; i < 3; ++i) {
            const double x0 = r.left() + i * w + 1;
            const double cx = std::floor(x0 + (w - 2) / 2) + 0.5;
            p.setPen(QPen(stem, 1));
            p.drawLine(QPointF(cx, r.bottom()), QPointF(cx, r.bottom() - top[i] * r.height()));
            p.drawLine(QPointF(cx - 2, r.bottom() - top[i] * r.height()),
                QPointF(cx + 2, r.bottom() - top[i] * r.height()));
            // The bars are drawn after the stems and cover their lower part, leaving only the stem
            // above each bar visible.
            p.fillRect(QRectF(x0, r.bottom() - h[i] * r.height(), w - 2, h[i] * r.height()), bar);
        }
        break;
    }
    case Swatch::Arrows: {
        // Angles in degrees clockwise from up: d = (sin, −cos) points up at 0° and right at 90° in
        // screen coordinates, so 200° to 250° point down and to the left.
        const double angles[] = { 200, 225, 250 };
        for (int i = 0; i < 3; ++i) {
            const QPointF centre(r.left() + 5 + i * (r.width() - 10) / 2, mid);
            const double to = qDegreesToRadians(angles[i]);
            const QPointF d(std::sin(to), -std::cos(to));
            const QPointF n(-d.y(), d.x());
            const QPointF head = centre + d * 5.5;
            p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap));
            // The shaft stops 2 px short of the head, so its flat end hides inside the triangle;
            // the triangle's tip lies half a pixel past the head and its base 5 px behind it, 3.2
            // px to each side.
            p.drawLine(centre - d * 5.5, head - d * 2.0);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(
                QPolygonF({ head + d * 0.5, head - d * 5.0 + n * 3.2, head - d * 5.0 - n * 3.2 }));
        }
        break;
    }
    case Swatch::Triangles:
        p.setPen(QPen(rgba(colors::markerOutline), 0.75));
        p.setBrush(c);
        for (int i = 0; i < 2; ++i) {
            // Two downward-pointing triangles 14 px apart, their centres at 8 and 22 px from the
            // left edge.
            const double cx = r.left() + 8 + i * 14;
            p.drawPolygon(QPolygonF(
                { QPointF(cx - 3.5, mid - 3), QPointF(cx + 3.5, mid - 3), QPointF(cx, mid + 3) }));
        }
        break;
    case Swatch::BaseShades: {
        const Mark shades[] = { Mark::CloudBase01, Mark::CloudBase25, Mark::CloudBase45,
            Mark::CloudBase65, Mark::CloudBase79 };
        p.setPen(QPen(rgba(colors::markerOutline), 0.75));
        for (int i = 0; i < 5; ++i) {
            p.setBrush(rgba(markStyle(shades[i]).color));
            // Five dots, one for each cloud base shade, from 3 px inside the left edge to 3 px
            // inside the right, each in its mark's colour.
            p.drawEllipse(QPointF(r.left() + 3 + i * (r.width() - 6) / 4, mid), 2.4, 2.4);
        }
        break;
    }
    case Swatch::Levels: {
        const Mark levels[]
            = { Mark::CloudHigh, Mark::CloudMid, Mark::CloudLow, Mark::CloudVeryLow };
        const double w = r.width() / 4;
        // Four equal strips in the colours of the four cloud levels, high at the left, very low at
        // the right.
        for (int i = 0; i < 4; ++i)
            p.fillRect(
                QRectF(r.left() + i * w, r.top(), w, r.height()), rgba(markStyle(levels[i]).color));
        p.setPen(QPen(rgba(colors::frame), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    case Swatch::Shades: {
        // The meteogram draws cover as opacity: from little to much.
        const double w = r.width() / 4;
        for (int i = 0; i < 4; ++i) {
            QColor s = c;
            // Opacity rises by quarters to 0.85: 0.2125, 0.425, 0.6375 and 0.85.
            s.setAlphaF(float(0.85 * (i + 1) / 4));
            p.fillRect(QRectF(r.left() + i * w, r.top(), w, r.height()), s);
        }
        p.setPen(QPen(rgba(colors::frame), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    }
    p.restore();
}

QList<Section> legendSections()
{
    // Wraps the UTF-8 literals into QStrings; the no-break spaces in them keep numbers and their
    // units on one line when the text wraps.
    const auto item = [](Swatch sw, Mark s, const char *text) {
        return Item { sw, s, QString::fromUtf8(text) };
    };
    return {
        { caption(Panel::Temperature), QStringLiteral("°C"),
            {
                item(Swatch::Line, Mark::Temperature, "температура воздуха на высоте 2\u00A0м"),
                item(Swatch::Band, Mark::TemperatureRange,
                    "наименьшая и наибольшая температура воздуха"),
                item(Swatch::Line, Mark::DewPoint,
                    "точка росы: чем ближе к температуре, тем влажнее воздух"),
                item(Swatch::Line, Mark::FeelsLike, "ощущаемая температура (с учётом ветра)"),
                item(Swatch::Whiskers, Mark::GroundTemperature,
                    "температура у поверхности земли: от наименьшей до наибольшей"),
                item(Swatch::Fill, Mark::Frost, "область ниже 0\u00A0°C"),
            } },
        { caption(Panel::Precipitation), QStringLiteral("мм за час"),
            {
                item(Swatch::Bars, Mark::Rain, "дождь"),
                item(Swatch::Bars, Mark::Snow, "снег (в пересчёте на воду)"),
                item(Swatch::Bars, Mark::Sleet, "мокрый снег, дождь со снегом"),
                item(Swatch::Stems, Mark::PrecipitationMax,
                    "наибольшее количество поблизости; красная черта — выше шкалы"),
                item(Swatch::Line, Mark::PrecipitationProbability,
                    "вероятность осадков, % (шкала справа)"),
                item(Swatch::Triangles, Mark::Storm, "возможна гроза"),
                item(Swatch::Triangles, Mark::Lightning, "гроза с частыми молниями"),
            } },
        { caption(Panel::Pressure), QStringLiteral("гПа"),
            {
                item(Swatch::Line, Mark::Pressure, "давление, приведённое к уровню моря"),
            } },
        { caption(Panel::WindSpeed), QStringLiteral("м/с"),
            {
                item(Swatch::Line, Mark::WindMean, "средняя скорость ветра на высоте 10\u00A0м"),
                item(Swatch::Line, Mark::WindGust, "порывы ветра"),
            } },
        { caption(Panel::WindDirection), QStringLiteral("стороны света"),
            {
                item(Swatch::Dots, Mark::WindDirection,
                    "откуда дует ветер: N\u00A0—\u00A0север, E\u00A0—\u00A0восток, "
                    "S\u00A0—\u00A0юг, W\u00A0—\u00A0запад"),
                item(Swatch::Arrows, Mark::WindDirection, "стрелка: куда дует ветер"),
            } },
        { caption(Panel::CloudBaseVisibility), QStringLiteral("м и км"),
            {
                item(Swatch::LineSquares, Mark::CloudBase,
                    "нижняя граница облаков, м (шкала слева)"),
                item(Swatch::BaseShades, Mark::CloudBase01,
                    "нижняя граница облаков, км: от белой точки (больше 0,1 октанта неба) до "
                    "чёрной (больше 7,9)"),
                item(Swatch::Dots, Mark::CloudTop, "верхняя граница облаков, км"),
                item(Swatch::Line, Mark::Visibility, "горизонтальная видимость, км (шкала справа)"),
            } },
        { caption(Panel::CloudCoverFog), QStringLiteral("%"),
            {
                item(Swatch::Shades, Mark::Cloud,
                    "облака верхнего (high), среднего (mid) и нижнего (low) яруса: чем темнее, тем "
                    "их больше"),
                item(Swatch::Shades, Mark::Fog, "туман (fog): чем ярче, тем он вероятнее"),
                item(Swatch::Levels, Mark::CloudHigh,
                    "облака по ярусам, октанты: высокие, средние, низкие, очень низкие"),
                item(Swatch::Line, Mark::CloudTotal, "общая облачность, октанты"),
                item(Swatch::Bars, Mark::Fog, "туман, % (шкала справа)"),
            } },
        { QStringLiteral("Время"), QStringLiteral("UTC, в нарисованном прогнозе — местное"),
            {
                item(Swatch::Fill, Mark::Night, "тёмное время суток"),
            } },
    };
}

QImage legend(int ratio)
{
    constexpr int width = 256;
    constexpr int margin = 10;
    constexpr int swatchWidth = 30;
    constexpr int textLeft = margin + swatchWidth + 8;
    constexpr QRgb background = 0xFFFDF9EE; // the legend dialog's own colour
    const QColor ink(0x26, 0x32, 0x38);
    const QColor muted(0x60, 0x7D, 0x8B);

    // 2000 logical pixels is room enough for every section; the picture is cut to the height
    // actually used at the end.
    QImage img(width * ratio, 2000 * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(rgba(background));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Measured at 1x whatever the ratio, so that every variant has the same
    // logical height and its lines where the 1x picture has them.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter measure(&scratch);

    int y = 10;
    const auto text
        = [&](const QRect &r, const QFont &f, const QColor &c, const QString &s, int flags) {
              measure.setFont(f);
              const QRect used = measure.boundingRect(r, flags | Qt::TextWordWrap, s);
              p.setFont(f);
              p.setPen(c);
              p.drawText(r, flags | Qt::TextWordWrap, s);
              return used.height();
          };

    y += text(QRect(margin, y, width - 2 * margin, 100), font(13, true), ink,
        QStringLiteral("Условные обозначения"), Qt::AlignLeft | Qt::AlignTop);
    y += 2;
    y += text(QRect(margin, y, width - 2 * margin, 100), font(11), muted,
        QStringLiteral("Панели сверху вниз; по горизонтали — часы от начала расчёта модели, "
                       "полночь отмечена датой (дд.мм)."),
        Qt::AlignLeft | Qt::AlignTop);
    y += 8;

    const QColor rule(0xE3, 0xDA, 0xC3);
    for (const Section &s : legendSections()) {
        p.setPen(QPen(rule, 1));
        // The rule is drawn at y + 0.5 so its 1 px line covers exactly one pixel row.
        p.drawLine(QPointF(margin, y + 0.5), QPointF(width - margin, y + 0.5));
        y += 6;
        const QFont titleFont = font(12, true);
        const int titleHeight = text(QRect(margin, y, width - 2 * margin, 100), titleFont, ink,
            s.title, Qt::AlignLeft | Qt::AlignTop);
        // Units beside the title when they fit, otherwise below it.
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(s.title);
        const QString units = QStringLiteral("· ") + s.units;
        // The units go on the title's line only if the title, a 6 px gap and "· units" fit between
        // the margins.
        if (titleWidth + 6 + QFontMetrics(font(11)).horizontalAdvance(units)
            <= width - 2 * margin) {
            // The units share the title's line height and are centred on it vertically, one pixel
            // lower.
            text(QRect(margin + titleWidth + 6, y + 1, width, titleHeight), font(11), muted, units,
                Qt::AlignLeft | Qt::AlignVCenter);
            y += titleHeight + 4;
        } else {
            y += titleHeight;
            y += text(QRect(margin, y, width - 2 * margin, 100), font(11), muted, s.units,
                     Qt::AlignLeft | Qt::AlignTop)
                + 4;
        }
        for (const Item &it : s.items) {
            const int h = text(QRect(textLeft, y, width - textLeft - margin, 200), font(11), ink,
                it.text, Qt::AlignLeft | Qt::AlignTop);
            // The swatch is 12 px high and centred on the first line of its text, however many
            // lines the text wraps to.
            const int first = QFontMetrics(font(11)).height();
            drawSwatch(
                p, QRectF(margin, y + (first - 12) / 2.0, swatchWidth, 12), it.swatch, it.mark);
            y += h + 4;
        }
        y += 6;
    }
    p.end();
    // Cuts the picture 4 px below the last section, and drops the alpha channel since the
    // background is opaque.
    return img.copy(0, 0, width * ratio, (y + 4) * ratio).convertToFormat(QImage::Format_RGB32);
}

// --- QR code ----------------------------------------------------------------

// Black modules on transparency, every module the same whole number of
// pixels and no smoothing, so that a camera reads it at any zoom the dialog
// shows. The quiet zone of four modules is part of the picture.
QImage qrCode(const QString &text, int side, int ratio)
{
    const QByteArray data = text.toUtf8();
    // A version of 0 lets the encoder choose the smallest that holds the data, at error correction
    // level M; a null result makes the caller report the failure.
    QRcode *code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    const int total = modules + 8;
    // Integer division keeps every module a whole number of pixels, and cell × (modules + 8) ≤
    // side leaves at least four modules of quiet zone around the code.
    const int cell = side / total;
    // Centres the code: with 33 modules, total 41 and side 256, cell is 6, the code 198 px and
    // offset (256 − 198) / 2 = 29.
    const int offset = (side - cell * modules) / 2;
    QImage img = transparentImage(side, side, ratio);
    QPainter p(&img);
    // Antialiasing off keeps the module edges hard.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int yy = 0; yy < modules; ++yy) {
        for (int xx = 0; xx < modules; ++xx) {
            // The lowest bit of each module byte marks a dark module.
            if (code->data[yy * modules + xx] & 1)
                p.fillRect(offset + xx * cell, offset + yy * cell, cell, cell, Qt::black);
        }
    }
    p.end();
    QRcode_free(code);
    return img;
}

// --- info picture -----------------------------------------------------------

QImage materialGlyph(const QString &fontFile, char32_t codePoint, int side, QRgb color)
{
    // The raw font is loaded at a pixel size equal to the side, so the em square fills the
    // picture.
    const QRawFont raw(fontFile, side);
    if (!raw.isValid())
        return {};
    const auto glyphs = raw.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    // A missing font, an unknown code point or the font's missing glyph (index 0) each give a null
    // image, which main reports.
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return {};
    // Material icons fill an em square that rises from the baseline.
    QPainterPath path = raw.pathForGlyph(glyphs.first());
    // Glyph paths lie above the baseline at negative y; moving them down by the ascent brings them
    // into the picture.
    path.translate(0, raw.ascent());
    QImage img = transparentImage(side, side);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, rgba(color));
    p.end();
    return img;
}

// --- application icon -------------------------------------------------------

const QColor cardColor(0xFA, 0xFB, 0xFC);
const QColor curveColor(0x21, 0x96, 0xF3);
const QColor sunColor(0xE3, 0xF2, 0xFD);

// A square icon drawn in a square of `units` units, whatever its pixel size.
QImage drawIcon(int side, double units, const std::function<void(QPainter &)> &draw)
{
    QImage img = transparentImage(side, side);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling maps the unit square onto the pixels: at side 16 with 32 units one unit is half a
    // pixel.
    p.scale(side / units, side / units);
    draw(p);
    p.end();
    return img;
}

// The tile in Blue Grey, darker towards the bottom.
void drawTile(QPainter &p, const QRectF &tile, double radius)
{
    // The gradient runs from the tile's top to its bottom, so it stays vertical whatever the
    // tile's size.
    QLinearGradient bg(0, tile.top(), 0, tile.bottom());
    bg.setColorAt(0, QColor(0x78, 0x90, 0x9C));
    bg.setColorAt(1, QColor(0x54, 0x6E, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(tile, radius, radius);
}

void drawCurve(QPainter &p, const QPainterPath &curve, double width)
{
    // Round caps and joins keep the curve's ends and bends smooth at every size.
    p.setPen(QPen(curveColor, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

// Below 48 px the card's grid and bars and the sun's rays turn to mush, so
// the small sizes are a simpler drawing of their own: tile, cloud, curve.
QImage smallAppIcon(int side)
{
    // The small drawing is laid out on a 32-unit grid.
    return drawIcon(side, 32, [](QPainter &p) {
        drawTile(p, QRectF(1, 1, 30, 30), 6);
        p.setBrush(cardColor);
        p.drawRoundedRect(QRectF(4, 17, 24, 11), 2.5, 2.5);
        QPainterPath curve;
        curve.moveTo(7, 25);
        curve.cubicTo(11, 25, 11, 20, 15, 20);
        curve.cubicTo(19, 20, 20, 24, 25, 21);
        drawCurve(p, curve, 2.2);

        p.setPen(Qt::NoPen);
        p.setBrush(sunColor);
        // The sun is drawn before the cloud, so the cloud covers its lower left.
        p.drawEllipse(QPointF(20, 9), 4.5, 4.5);
        QPainterPath cloud;
        cloud.addEllipse(QPointF(11, 12), 3.5, 3.5);
        cloud.addEllipse(QPointF(15, 10), 4.5, 4.5);
        cloud.addRoundedRect(QRectF(7, 11.5, 14, 4), 2, 2);
        // Winding fill and simplification merge the overlapping puffs and base into one outline
        // before it is filled in white.
        cloud.setFillRule(Qt::WindingFill);
        p.setBrush(Qt::white);
        p.drawPath(cloud.simplified());
    });
}

QImage appIcon(int side)
{
    // Sizes below 48 px get the simpler drawing; 48 px and above use the full one on a 256-unit
    // grid.
    if (side < 48)
        return smallAppIcon(side);
    return drawIcon(side, 256, [](QPainter &p) {
        drawTile(p, QRectF(8, 8, 240, 240), 48);

        // A small meteogram: card, grid, bars and the curve.
        const QRectF card(36, 132, 184, 88);
        p.setBrush(cardColor);
        p.drawRoundedRect(card, 14, 14);
        p.setPen(QPen(QColor(0xCF, 0xD8, 0xDC), 2));
        // Two grid lines at a third and two thirds of the card's height, 12 units in from each
        // side.
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(card.left() + 12, card.top() + i * card.height() / 3),
                QPointF(card.right() - 12, card.top() + i * card.height() / 3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x90, 0xCA, 0xF9));
        const double bars[] = { 18, 30, 22, 10 };
        // Four bars 12 units wide at x 132, 150, 168 and 186, standing 10 units above the card's
        // bottom edge.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(
                QRectF(132 + i * 18, card.bottom() - 10 - bars[i], 12, bars[i]), 3, 3);
        QPainterPath curve;
        curve.moveTo(52, 196);
        curve.cubicTo(82, 196, 88, 150, 118, 154);
        curve.cubicTo(148, 158, 156, 186, 180, 180);
        curve.cubicTo(196, 176, 200, 164, 206, 160);
        drawCurve(p, curve, 9);

        // Sun behind a cloud.
        const QPointF sun(158, 72);
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 230), 7, Qt::SolidLine, Qt::RoundCap));
        // Eight rays, one every 45°, each from 38 to 48 units out from the sun's centre.
        for (int i = 0; i < 8; ++i) {
            QTransform t;
            t.translate(sun.x(), sun.y());
            t.rotate(i * 45.0);
            p.drawLine(t.map(QPointF(0, -38)), t.map(QPointF(0, -48)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(sunColor);
        p.drawEllipse(sun, 28, 28);

        QPainterPath cloud;
        const auto puff = [&cloud](const QPointF &c, double r) {
            QPainterPath e;
            e.addEllipse(c, r, r);
            // Each puff is united with the cloud so far, giving a single outline.
            cloud = cloud.united(e);
        };
        puff(QPointF(84, 96), 24);
        puff(QPointF(116, 82), 32);
        puff(QPointF(150, 100), 22);
        QPainterPath base;
        base.addRoundedRect(QRectF(60, 96, 112, 26), 13, 13);
        cloud = cloud.united(base);
        // A translucent copy 4 units lower is drawn first, as the cloud's shadow.
        p.setBrush(QColor(0x37, 0x47, 0x4F, 60));
        p.drawPath(cloud.translated(0, 4));
        p.setBrush(Qt::white);
        p.drawPath(cloud);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display the offscreen platform is used; a platform set in the environment is left
    // as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the application's pictures into ASSETS_DIR."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("ASSETS_DIR"),
        QStringLiteral("The assets directory: reads fonts/, writes images/ and icons/."));
    const QCommandLineOption outOption(QStringLiteral("out"),
        QStringLiteral("Write into DIR instead of ASSETS_DIR (for a look first)."),
        QStringLiteral("DIR"));
    parser.addOption(outOption);
    parser.process(app);
    // Exactly one positional argument is required; otherwise the help is shown and the program
    // exits with code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir assets(parser.positionalArguments().first());
    // --out redirects only the written pictures; fonts are still read from ASSETS_DIR.
    const QDir target(parser.isSet(outOption) ? parser.value(outOption) : assets.path());
    const auto out = [&target](const QString &name) { return target.filePath(name); };

    const QString qrText = skyfold::defaultEndpoints().downloadPageAbout();
    // Drawn at 192 px, in the style's blue.
    const QImage info
        = materialGlyph(assets.filePath(QStringLiteral("fonts/MaterialIcons-Regular.ttf")), 0xE88E,
            192, 0xFF2196F3);
    const QImage qr = qrCode(qrText, 256, 1);
    // Both source pictures are checked before anything is written, so a missing font or a failed
    // encoding leaves the output untouched.
    if (info.isNull() || qr.isNull()) {
        std::fprintf(stderr, "skyfold-assetgen: %s\n",
            info.isNull() ? "the Material Icons font or its info glyph is missing"
                          : "the QR code could not be encoded");
        return 1;
    }

    // Each save's result is combined into ok and later saves still run, so one failure does not
    // stop the other pictures.
    bool ok = true;
    // The @2x variants carry text or hard edges that a stretched 1x picture
    // blurs at twice the scale; Qt's Image and the mask overlay pick them.
    // The info picture is drawn three times the size it is shown at already.
    for (int ratio : { 1, 2 }) {
        const auto image = [&](const char *name) {
            return out(atRatio(QStringLiteral("images/") + QLatin1String(name), ratio));
        };
        ok &= save(legend(ratio), image("leg_um_ru_cbase_256.png"));
        ok &= save(mask(540, ratio), image("mgram_mask_540.png"));
        ok &= save(mask(630, ratio), image("mgram_mask_630.png"));
        // The 1x QR code made above is reused; only the @2x variant is encoded again.
        ok &= save(ratio == 1 ? qr : qrCode(qrText, 256, ratio), image("qrcode-transp.png"));
    }
    // A fully transparent 16×16 picture, written once at 1x only.
    ok &= save(transparentImage(16, 16), out(QStringLiteral("images/transp_mask.png")));
    ok &= save(info, out(QStringLiteral("images/info.png")));
    ok &= save(appIcon(256), out(QStringLiteral("icons/skyfold.png")));
    // The desktop's icon theme picks the size it draws at.
    for (int side : { 16, 24, 32, 48, 64, 128, 256, 512 })
        ok &= save(appIcon(side),
            out(QStringLiteral("icons/hicolor/%1x%1/apps/info.brisvane.skyfold.png").arg(side)));
    std::printf("QR code: %s\n", qPrintable(qrText));
    // Any failed save makes the exit code 1.
    return ok ? 0 : 1;
}
