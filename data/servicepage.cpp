#include "data/servicepage.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace skyfold {

namespace {

const QString scriptTag = QStringLiteral("<script language='javascript'>");

// One compiled expression per variable name, kept for the run: compiling
// anew on every call cost more than the match itself.
const QRegularExpression &variablePattern(const QString &name)
{
    static QHash<QString, QRegularExpression> patterns;
    auto it = patterns.constFind(name);
    if (it == patterns.constEnd()) {
        QRegularExpression pattern(
            QRegularExpression::escape(name) + QStringLiteral("=\"([0-9]*)\""));
        pattern.optimize();
        it = patterns.insert(name, pattern);
    }
    return *it;
}

} // namespace

QByteArray declaredCharset(const QString &contentType)
{
    static const QRegularExpression charset(QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(contentType);
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArrayLiteral("ISO-8859-1");
}

std::optional<QString> decodeServicePage(const QByteArray &body, const QString &contentType)
{
    QStringDecoder decoder(
        declaredCharset(contentType).constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString meteoJSVar(const QString &body, const QString &name)
{
    if (body.isEmpty())
        return QString();
    // Lower-casing maps every character to one or more, so the tag's length
    // of the body decides whether the whole body, lower-cased, begins with it.
    if (!body.first(std::min(body.size(), scriptTag.size())).toLower().startsWith(scriptTag))
        return QString();
    const auto match = variablePattern(name).match(body);
    return match.hasMatch() ? match.captured(1) : QString();
}

Result<ServicePage> parseServicePage(const QByteArray &body, const QString &contentType)
{
    const std::optional<QString> text = decodeServicePage(body, contentType);
    if (!text)
        return failure(QStringLiteral("The service page is not valid text in its character set %1")
                           .arg(QString::fromLatin1(declaredCharset(contentType))));
    return ServicePage { meteoJSVar(*text, QStringLiteral("UM_SYYYY"))
        + meteoJSVar(*text, QStringLiteral("UM_SMM")) + meteoJSVar(*text, QStringLiteral("UM_SDD"))
        + meteoJSVar(*text, QStringLiteral("UM_SST")) };
}

} // namespace skyfold
