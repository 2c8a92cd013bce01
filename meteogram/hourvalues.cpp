/*
 * Builds the Russian text that speaks for a meteogram: a card of one hour's values, a few summary
 * sentences over a span of hours, and a table placing each drawn hour at its x. Every value is
 * read through valueAt, which gives NaN for a missing series, a time between stamps or a fill
 * value, and each piece of text is dropped or marked as without data when its value is NaN.
 * hourTable walks the whole hours of the drawing's axis and keeps those with a shown value, giving
 * each a card from hourCard. It then adds the summary up to the last kept hour and picks the kept
 * hour nearest to now.
 */
#include "meteogram/hourvalues.h"

#include "meteogram/meteogramdrawing.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace skyfold::hours {

namespace {

using hourly::Series;
using hourly::TimeSeries;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 hour = 3600;
// However a drawing is scaled, no more hours than this are pointed at.
constexpr int maxHours = 24 * 16;

// Russian forecasts split the day at 9 and 21 local time.
constexpr int dayFrom = 9;
constexpr int nightFrom = 21;
// A pressure trend is judged over half a day; less than this change is none.
constexpr qint64 trendSpan = 12 * hour;
constexpr double trendFrom = 2.0; // hPa

struct Weekday
{
    const char16_t *name; // "четверг"
    const char16_t *on; // "в четверг"
    const char16_t *of; // "четверга"
};
// Indexed from Monday, as dayOfWeek's 1 to 7 less one.
constexpr Weekday weekdays[] = {
    { u"понедельник", u"в понедельник", u"понедельника" },
    { u"вторник", u"во вторник", u"вторника" },
    { u"среда", u"в среду", u"среды" },
    { u"четверг", u"в четверг", u"четверга" },
    { u"пятница", u"в пятницу", u"пятницы" },
    { u"суббота", u"в субботу", u"субботы" },
    { u"воскресенье", u"в воскресенье", u"воскресенья" },
};
// Genitive month names, indexed by month 1 to 12 less one, as they follow a day number.
constexpr const char16_t *monthsOf[] = { u"января", u"февраля", u"марта", u"апреля", u"мая",
    u"июня", u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря" };

// A zone that cannot tell the local time tells UTC rather than an invalid
// date, whose month and day index nothing.
QTimeZone validZone(const QTimeZone &zone)
{
    return zone.isValid() ? zone : QTimeZone::utc();
}

const Weekday &weekday(const QDateTime &local)
{
    // The clamp keeps the index inside the seven entries; an invalid date, for which dayOfWeek
    // gives 0, reads as Monday.
    return weekdays[std::clamp(local.date().dayOfWeek(), 1, 7) - 1];
}

QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// Value of the series stamped at t; NaN where it is missing, off the series
// or not one of its time stamps.
double valueAt(const TimeSeries *s, qint64 t)
{
    // A series without a positive interval can place no stamp, so every time reads as missing.
    if (!s || s->interval <= 0)
        return nan;
    const qint64 d = t - s->firstTimestamp;
    // t must lie a whole number of intervals after the first stamp and within the values: with
    // first stamp 0 and interval 3600, t 5400 gives NaN and t 7200 reads index 2.
    if (d < 0 || d % s->interval != 0 || d / s->interval >= s->values.size())
        return nan;
    const double v = s->values[d / s->interval];
    // The service's fill value where a parser has not already made it NaN.
    return hourly::isMeasurement(v) ? v : nan;
}

bool present(double v)
{
    return !std::isnan(v);
}

QString localHour(const QDateTime &local)
{
    return QString::number(local.time().hour());
}

// A number and its unit, never broken apart where the card's text wraps.
QString withUnit(const QString &value, QStringView unit)
{
    return value + QChar(0x00A0) + unit.toString();
}

QString degrees(double celsius)
{
    return withUnit(temperature(celsius), u"°C");
}

QString windSpeed(double metres)
{
    return withUnit(number(metres), u"м/с");
}

QString precipitation(double mm)
{
    // Amounts under 0.05 would print as "0,0" at one decimal, so they read as less than 0.1 mm/h
    // instead.
    if (mm < 0.05)
        return QStringLiteral("менее ") + withUnit(QStringLiteral("0,1"), u"мм/ч");
    return withUnit(number(mm, 1), u"мм/ч");
}

QString visibility(double metres)
{
    // Under a kilometre, metres to the nearest ten: 437 gives "440 м"; below 10 km one decimal, so
    // 2500 gives "2,5 км"; beyond that, whole kilometres.
    if (metres < 1000)
        return withUnit(number(std::round(metres / 10) * 10), u"м");
    return withUnit(number(metres / 1000, metres < 10000 ? 1 : 0), u"км");
}

QString kindName(hourly::PrecipitationKind kind)
{
    switch (kind) {
    case hourly::PrecipitationKind::Rain:
        return QStringLiteral("дождь");
    case hourly::PrecipitationKind::Snow:
        return QStringLiteral("снег");
    case hourly::PrecipitationKind::Sleet:
        return QStringLiteral("мокрый снег");
    case hourly::PrecipitationKind::None:
        break;
    }
    // None, and any value outside the switch, give an empty name, which the callers here take as
    // no kind.
    return {};
}

// One line of the card: its label and the parts of it that have a value.
// Without any series the source gives, the line is left out.
class Line
{
public:
    explicit Line(QString label)
        : m_label(std::move(label))
    { }
    // A part of what the source gives, shown when this hour has a value.
    void add(bool given, double v, const QString &part)
    {
        // Given sticks once any part's series exists, so a line whose series exist but have no
        // value this hour still prints "нет данных" rather than vanishing.
        m_given = m_given || given;
        if (given && present(v))
            m_parts << part;
    }
    void addTo(QStringList &lines) const
    {
        if (m_given)
            lines << m_label + QStringLiteral(": ")
                    + (m_parts.isEmpty() ? QStringLiteral("нет данных")
                                         : m_parts.join(QStringLiteral(", ")));
    }

private:
    QString m_label;
    QStringList m_parts;
    bool m_given = false;
};

// The series of one forecast at one moment.
struct Moment
{
    // Held by reference, so a Moment must not outlive the forecast it reads.
    const hourly::Forecast &f;
    qint64 t;

    // Tells whether the source gives the series at all, whatever t is.
    bool given(Series s) const { return f.get(s) != nullptr; }
    double operator()(Series s) const { return valueAt(f.get(s), t); }
};

QString windWords(const Moment &m)
{
    const double speed = m(Series::WindSpeed);
    const double from = m(Series::WindDirection);
    // A calm wind is named alone with no direction; a missing speed still lets the direction be
    // told by itself.
    if (present(speed) && speed < calmBelow)
        return QStringLiteral("штиль");
    QStringList parts;
    if (present(from))
        parts << windFrom(from);
    if (present(speed))
        parts << windSpeed(speed);
    // Empty when neither speed nor direction is present, which callers take as no wind words.
    return parts.join(QLatin1Char(' '));
}

// "в четверг с 14 до 17 ч", or across midnight "с 22 ч четверга до 3 ч
// пятницы"; an end at midnight is the 24th hour of the day before.
QString span(const QDateTime &from, const QDateTime &to)
{
    QDateTime end = to;
    QString endHour = localHour(end);
    // A span ending at the next day's midnight is told as ending at 24 of its first day: 22:00
    // Thursday to 00:00 Friday reads "в четверг с 22 до 24 ч".
    if (end.time().hour() == 0 && end.date() == from.date().addDays(1)) {
        end = from;
        endHour = QStringLiteral("24");
    }
    if (end.date() == from.date())
        return QStringLiteral("%1 с %2 до %3\u00A0ч")
            .arg(text(weekday(from).on), localHour(from), endHour);
    // Any other span over a day boundary names both days in the genitive.
    return QStringLiteral("с %1\u00A0ч %2 до %3\u00A0ч %4")
        .arg(localHour(from), text(weekday(from).of), endHour, text(weekday(end).of));
}

// The first spell of precipitation that lasts past now, in words.
QString spellSentence(const hourly::Forecast &f, const QTimeZone &zone, qint64 now, qint64 until)
{
    const TimeSeries *amount = f.get(Series::Precipitation);
    if (!amount || amount->interval <= 0)
        return {};
    qsizetype first = -1;
    qsizetype last = -1;
    // Stamps up to until are walked; the first wet stamp after now opens the spell and the first
    // dry one after it ends the loop, so only the first spell counts. A stamp at or before now is
    // never wet, so a spell that began earlier is taken from its first later hour.
    for (qsizetype i = 0; i < amount->values.size() && amount->timeAt(i) <= until; ++i) {
        const qint64 t = amount->timeAt(i);
        const double v = valueAt(amount, t);
        const bool wet = t > now && present(v) && v >= spellFrom;
        if (wet && first < 0)
            first = i;
        if (wet)
            last = i;
        else if (first >= 0)
            break;
    }
    if (first < 0)
        return QStringLiteral("Без осадков.");

    double most = 0;
    bool storm = false;
    std::map<hourly::PrecipitationKind, int> kinds;
    for (qsizetype i = first; i <= last; ++i) {
        const Moment m { f, amount->timeAt(i) };
        most = std::max(most, m(Series::Precipitation));
        storm = storm || m(Series::Storm) > 0;
        // Each hour of the spell votes for its kind; an hour without a type casts no vote.
        if (const double kind = m(Series::PrecipitationType); present(kind))
            ++kinds[hourly::precipitationKind(kind)];
    }
    QString kind;
    int count = 0;
    // The kind with the most hours wins; the map iterates in key order and the strict comparison
    // keeps the earlier kind on a tie, while unnamed kinds never win.
    for (const auto &[k, n] : kinds)
        if (!kindName(k).isEmpty() && n > count) {
            kind = kindName(k);
            count = n;
        }
    // With no named kind, the general word for precipitation is used.
    QString what = kind.isEmpty() ? QStringLiteral("осадки") : kind;
    if (storm)
        what += QStringLiteral(" с грозой");

    // An hour's amount is stamped at its end.
    const qint64 start = amount->timeAt(first) - amount->interval;
    // Hourly stamps from 15:00 to 17:00 make a spell from 14:00 to 17:00.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(start, zone);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(amount->timeAt(last), zone);
    QString when;
    // A spell whose first hour began at or before now is going on, so only its end is told, with
    // the day added unless it ends today or at the coming midnight.
    if (start <= now) {
        const QDateTime today = QDateTime::fromSecsSinceEpoch(now, zone);
        when = QStringLiteral("сейчас и до %1\u00A0ч").arg(localHour(to));
        if (to.date() != today.date()
            && !(to.time().hour() == 0 && to.date() == today.date().addDays(1)))
            when += QLatin1Char(' ') + text(weekday(to).of);
    } else {
        when = span(from, to);
    }
    // The amount told is the spell's highest hourly value, to one decimal.
    return QStringLiteral("%1 %2, до %3.")
        .arg(capitalised(what), when, withUnit(number(std::max(most, 0.1), 1), u"мм/ч"));
}

// The lowest temperature of the coming night, or the highest of the coming
// day when it is night now.
QString extremeSentence(const TimeSeries *air, const QTimeZone &zone, qint64 nowHour, qint64 until)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(nowHour, zone);
    const int h = local.time().hour();
    // Day runs from 9 to 21 local time; by day the coming night is judged, otherwise the day from
    // the next 9:00, which is today's before 9 and tomorrow's after 21.
    const bool day = h >= dayFrom && h < nightFrom;
    QDateTime from;
    if (day)
        from = QDateTime(local.date(), QTime(nightFrom, 0), zone);
    else
        from = QDateTime(
            h < dayFrom ? local.date() : local.date().addDays(1), QTime(dayFrom, 0), zone);
    const qint64 start = from.toSecsSinceEpoch();
    // Both windows last 24 − 21 + 9 = 12 hours, both ends included: a night from 21:00 ends at
    // 09:00.
    const qint64 end = start + (24 - nightFrom + dayFrom) * hour;
    double extreme = nan;
    for (qsizetype i = 0; i < air->values.size(); ++i) {
        const qint64 t = air->timeAt(i);
        const double v = valueAt(air, t);
        if (t < start || t > end || t > until || !present(v))
            continue;
        // The first present value seeds the extreme; after it, the night keeps the lowest and the
        // day the highest.
        extreme = !present(extreme) ? v : day ? std::min(extreme, v) : std::max(extreme, v);
    }
    if (!present(extreme))
        return {};
    return QStringLiteral("%1 до %2.")
        .arg(day ? QStringLiteral("Ночью") : QStringLiteral("Днём"), temperature(extreme));
}

// Compares the first and last present values from the current hour to twelve hours on, not past
// until.
QString pressureSentence(const TimeSeries *pressure, qint64 nowHour, qint64 until)
{
    double first = nan;
    double last = nan;
    qint64 firstAt = 0;
    qint64 lastAt = 0;
    for (qsizetype i = 0; i < pressure->values.size(); ++i) {
        const qint64 t = pressure->timeAt(i);
        const double v = valueAt(pressure, t);
        if (t < nowHour || t > nowHour + trendSpan || t > until || !present(v))
            continue;
        if (!present(first)) {
            first = v;
            firstAt = t;
        }
        last = v;
        lastAt = t;
    }
    // Fewer than half of the hours judged say nothing of a trend.
    if (!present(first) || lastAt - firstAt < trendSpan / 2)
        return {};
    // Dividing by 100 turns the series into hPa to compare with trendFrom: a rise from 101000 to
    // 101250 is 2.5 hPa and reads as rising.
    const double change = (last - first) / 100;
    if (change >= trendFrom)
        return QStringLiteral("Давление растёт.");
    if (change <= -trendFrom)
        return QStringLiteral("Давление падает.");
    return QStringLiteral("Давление почти не меняется.");
}

// The time stamp of the series nearest to t.
std::optional<qint64> nearestStamp(const TimeSeries *s, qint64 t)
{
    if (!s || s->values.isEmpty() || s->interval <= 0)
        return std::nullopt;
    // Rounds to the nearest stamp index and clamps it into the series: with first stamp 0 and
    // interval 3600, t 5000 gives index 1 and t −9000 gives index 0.
    const qint64 i = std::clamp<qint64>(
        (t - s->firstTimestamp + s->interval / 2) / s->interval, 0, s->values.size() - 1);
    return s->timeAt(i);
}

} // namespace

QString number(double value, int decimals, Decimals trailing)
{
    // Rounding at the wanted decimals comes first, so the sign follows the shown value: −0.04 at
    // one decimal rounds to zero and prints "0,0" without a minus.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // not −0
    // The magnitude is printed and the sign prefixed afterwards, so the minus is U+2212 rather
    // than a hyphen.
    QString s = QString::number(std::abs(rounded), 'f', decimals);
    if (trailing == Decimals::Trimmed && decimals > 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return rounded < 0 ? QStringLiteral("\u2212") + s : s;
}

QString temperature(double celsius)
{
    const QString s = number(celsius);
    // The plus goes only on values that round to at least 1, since 0.4 prints as "0" and takes no
    // sign.
    return std::round(celsius) > 0 ? QLatin1Char('+') + s : s;
}

QString windFrom(double degrees)
{
    static const char16_t *const names[] = { u"северный", u"северо-восточный", u"восточный",
        u"юго-восточный", u"южный", u"юго-западный", u"западный", u"северо-западный" };
    if (!std::isfinite(degrees))
        return {};
    // Folds any angle, negatives included, into 0 up to 360: −90 gives 270, index 6, "западный";
    // the modulo 8 sends 337.5 and above back to "северный".
    const double d = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    return text(names[int(std::lround(d / 45.0)) % 8]);
}

QString hourCard(const hourly::Forecast &forecast, qint64 time, const QTimeZone &givenZone)
{
    const QTimeZone zone = validZone(givenZone);
    const Moment m { forecast, time };
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time, zone);
    QStringList lines;
    // The heading is the capitalised weekday, the day, the genitive month and the local time, as
    // in "Четверг, 5 марта, 14:00".
    lines << QStringLiteral("%1, %2 %3, %4")
                 .arg(capitalised(text(weekday(local).name)))
                 .arg(local.date().day())
                 .arg(text(monthsOf[local.date().month() - 1]),
                     local.toString(QStringLiteral("HH:mm")));

    Line air(QStringLiteral("Температура"));
    air.add(m.given(Series::AirTemperature), m(Series::AirTemperature),
        degrees(m(Series::AirTemperature)));
    air.add(m.given(Series::FeelsLike), m(Series::FeelsLike),
        QStringLiteral("ощущается как ") + degrees(m(Series::FeelsLike)));
    air.addTo(lines);

    Line dew(QStringLiteral("Точка росы"));
    dew.add(m.given(Series::DewPoint), m(Series::DewPoint), degrees(m(Series::DewPoint)));
    dew.addTo(lines);

    // The hour that ends now, as the bars are drawn.
    const QDateTime hourStart = QDateTime::fromSecsSinceEpoch(time - hour, zone);
    // The label names the hour ending at time, with an end at midnight written as 24: 23:00 to
    // 00:00 reads "Осадки 23–24 ч".
    Line wet(QStringLiteral("Осадки %1–%2\u00A0ч")
                 .arg(localHour(hourStart))
                 .arg(local.time().hour() == 0 ? 24 : local.time().hour()));
    const double amount = m(Series::Precipitation);
    // A zero amount is present, so it reads "нет" rather than being left out.
    wet.add(m.given(Series::Precipitation), amount,
        amount > 0 ? precipitation(amount) : QStringLiteral("нет"));
    if (present(amount) && amount > 0) {
        const double kind = m(Series::PrecipitationType);
        const QString name = kindName(hourly::precipitationKind(kind));
        // A kind with no name is passed as NaN, adding no part while still marking the type series
        // as given.
        wet.add(m.given(Series::PrecipitationType), name.isEmpty() ? nan : kind, name);
    }
    const double storm = m(Series::Storm);
    // A storm value of 0 or less becomes NaN, so a storm is mentioned only when there is one.
    wet.add(m.given(Series::Storm), storm > 0 ? storm : nan, QStringLiteral("гроза"));
    const double chance = m(Series::PrecipitationProbability);
    wet.add(m.given(Series::PrecipitationProbability), chance,
        QStringLiteral("вероятность ") + withUnit(number(chance), u"%"));
    wet.addTo(lines);

    Line pressure(QStringLiteral("Давление"));
    pressure.add(m.given(Series::SeaLevelPressure), m(Series::SeaLevelPressure),
        withUnit(number(m(Series::SeaLevelPressure) / 100), u"гПа"));
    pressure.addTo(lines);

    Line wind(QStringLiteral("Ветер"));
    const QString words = windWords(m);
    // The wind words count as given when either speed or direction is; 0 stands for words present
    // and NaN for none.
    wind.add(m.given(Series::WindSpeed) || m.given(Series::WindDirection),
        words.isEmpty() ? nan : 0, words);
    wind.add(m.given(Series::WindGust), m(Series::WindGust),
        QStringLiteral("порывы до ") + windSpeed(m(Series::WindGust)));
    wind.addTo(lines);

    Line cloud(QStringLiteral("Облачность"));
    // The value is multiplied by 100 for percent, so 0.75 reads "75 %".
    cloud.add(m.given(Series::CloudTotal), m(Series::CloudTotal),
        withUnit(number(m(Series::CloudTotal) * 100), u"%"));
    cloud.addTo(lines);

    Line seen(QStringLiteral("Видимость"));
    seen.add(m.given(Series::Visibility), m(Series::Visibility), visibility(m(Series::Visibility)));
    seen.addTo(lines);

    return lines.join(QLatin1Char('\n'));
}

QString summary(
    const hourly::Forecast &forecast, const QTimeZone &givenZone, qint64 now, qint64 until)
{
    const QTimeZone zone = validZone(givenZone);
    QStringList sentences;
    const TimeSeries *air = forecast.get(Series::AirTemperature);
    // Air temperature, or failing that wind speed, supplies the stamps the described hour is taken
    // from.
    const TimeSeries *instant = air ? air : forecast.get(Series::WindSpeed);
    // The hour described first: now, or the forecast's first when it starts
    // later.
    qint64 at = now;
    bool isNow = true;
    if (const std::optional<qint64> stamp = nearestStamp(instant, now)) {
        at = *stamp;
        // Within an hour of now the sentence opens with "Сейчас"; a forecast starting later is
        // told at its first stamp with weekday and hour.
        isNow = std::abs(at - now) <= hour;
        const Moment m { forecast, at };
        QStringList parts;
        if (const double t = m(Series::AirTemperature); present(t))
            parts << degrees(t);
        // A calm wind is named alone; any other wind follows the word "ветер".
        if (const QString wind = windWords(m); !wind.isEmpty())
            parts << (present(m(Series::WindSpeed)) && m(Series::WindSpeed) < calmBelow
                    ? wind
                    : QStringLiteral("ветер ") + wind);
        const QDateTime local = QDateTime::fromSecsSinceEpoch(at, zone);
        if (!parts.isEmpty())
            sentences << (isNow ? QStringLiteral("Сейчас")
                                : QStringLiteral("%1 в %2\u00A0ч")
                                      .arg(capitalised(text(weekday(local).on)), localHour(local)))
                    + QLatin1Char(' ') + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (air)
        sentences << extremeSentence(air, zone, at, until);
    // The spell search starts at now when now is covered, otherwise at the described stamp.
    sentences << spellSentence(forecast, zone, isNow ? now : at, until);
    if (const TimeSeries *pressure = forecast.get(Series::SeaLevelPressure))
        sentences << pressureSentence(pressure, at, until);
    // Each helper returns an empty string when it has nothing to say, and these are removed before
    // joining.
    sentences.removeAll(QString());
    return sentences.join(QLatin1Char(' '));
}

int HourTable::hourAt(qreal x) const
{
    // With no hours, or outside the plots' horizontal span, no hour is hit.
    if (hours.isEmpty() || x < plotArea.left() || x > plotArea.right())
        return -1;
    // lower_bound relies on hours being in increasing x; it finds the first hour at or right of x,
    // and the left neighbour wins only when strictly closer, so hours at 10 and 20 with x 15 give
    // the one at 20.
    const auto next = std::lower_bound(
        hours.cbegin(), hours.cend(), x, [](const Hour &h, qreal v) { return h.x < v; });
    if (next == hours.cend())
        return int(hours.size() - 1);
    if (next != hours.cbegin() && x - std::prev(next)->x < next->x - x)
        return int(std::prev(next) - hours.cbegin());
    return int(next - hours.cbegin());
}

HourTable hourTable(const hourly::Forecast &forecast, const meteogram::DrawnMeteogram &drawing,
    const QTimeZone &zone, qint64 now)
{
    // Only these series decide whether an hour gets a card; Storm or PrecipitationType alone do
    // not.
    static constexpr Series shown[]
        = { Series::AirTemperature, Series::FeelsLike, Series::DewPoint, Series::Precipitation,
              Series::PrecipitationProbability, Series::SeaLevelPressure, Series::WindSpeed,
              Series::WindGust, Series::WindDirection, Series::CloudTotal, Series::Visibility };
    HourTable table;
    for (const meteogram::DrawnPanel &panel : drawing.panels)
        if (!panel.plotRect.isEmpty())
            table.plotArea |= QRectF(panel.plotRect);
    // Without a valid axis start, a plot, or a positive hour width (NaN included), the table stays
    // empty.
    if (!drawing.axisStart.isValid() || table.plotArea.isEmpty() || !(drawing.hourWidth > 0))
        return table;
    // Every whole hour of the axis that has a value to tell.
    const qint64 start = drawing.axisStart.toSecsSinceEpoch();
    // At most maxHours + 1 whole hours are tried, stopping at the first x beyond the plots' right
    // edge.
    for (int h = 0; h <= maxHours; ++h) {
        const qint64 t = start + h * hour;
        const qreal x = drawing.xAt(QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()));
        if (x > table.plotArea.right())
            break;
        const Moment m { forecast, t };
        // Hours left of the plots or with no shown series present are skipped, so indices count
        // only hours with something to tell.
        if (x < table.plotArea.left()
            || std::none_of(
                std::begin(shown), std::end(shown), [&](Series s) { return present(m(s)); }))
            continue;
        table.hours.append({ t, x, hourCard(forecast, t, zone) });
    }
    if (table.hours.isEmpty())
        return table;
    // The summary runs only up to the last hour that got a card.
    table.summary = summary(forecast, zone, now, table.hours.last().time);
    // min_element keeps the first of equal distances, so between two equally near hours the
    // earlier becomes current.
    const auto nearest = std::min_element(
        table.hours.cbegin(), table.hours.cend(), [now](const Hour &a, const Hour &b) {
            return std::abs(a.time - now) < std::abs(b.time - now);
        });
    table.current = int(nearest - table.hours.cbegin());
    return table;
}

} // namespace skyfold::hours
