// libFuzzer target: any bytes under any Content-Type must be read as the
// service page without a crash, and each variable must come out as the plain
// reading (whole body lower-cased, the expression compiled afresh) finds it.
// Input: the Content-Type up to the first line break, then the body.
// Build and run: see tests/fuzz/README.md.

#include "data/servicepage.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

QString plainReading(const QString &body, const QString &name)
{
    if (body.isEmpty()
        || !body.toLower().startsWith(QLatin1String("<script language='javascript'>")))
        return QString();
    const QRegularExpression pattern(
        QRegularExpression::escape(name) + QStringLiteral("=\"([0-9]*)\""));
    const auto match = pattern.match(body);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QString contentType = lineEnd < 0 ? QString() : QString::fromLatin1(input.first(lineEnd));
    const QByteArray body = lineEnd < 0 ? input : input.sliced(lineEnd + 1);

    const skyfold::Result<skyfold::ServicePage> page = skyfold::parseServicePage(body, contentType);
    const std::optional<QString> text = skyfold::decodeServicePage(body, contentType);
    if (page.has_value() != text.has_value())
        __builtin_trap();
    if (!text)
        return 0;
    QString expected;
    for (const char *name : { "UM_SYYYY", "UM_SMM", "UM_SDD", "UM_SST" })
        expected += plainReading(*text, QLatin1String(name));
    if (page->runStamp != expected)
        __builtin_trap();
    for (const QChar c : page->runStamp) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            __builtin_trap();
    }
    return 0;
}
