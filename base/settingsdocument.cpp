/*
 * Decodes settings answers into SettingsDocument through a chain: status and body give text, text
 * gives a JSON object, and the object gives the typed members. A failure at any step becomes the
 * empty object, not an error.
 */
#include "base/settingsdocument.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

namespace skyfold {

QString settingsDocumentText(int status, const QByteArray &body)
{
    if (status != 200)
        return QStringLiteral("{}");
    return utf8Text(body).value_or(QStringLiteral("{}"));
}

Result<QString> utf8Text(const QByteArray &body)
{
    // Stateless, so the whole body is decoded in one call; hasError is set by any invalid byte
    // sequence.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    if (utf8.hasError())
        return failure(QStringLiteral("the answer is not valid UTF-8 text"));
    return text;
}

QJsonObject settingsFromText(const QString &text)
{
    // The parse error is not inspected: invalid JSON and valid non-object JSON both give the empty
    // object.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return document.isObject() ? document.object() : QJsonObject();
}

Result<qint64> parseBuildNumber(const QString &text)
{
    // The pattern admits only an optional sign and digits, so "1e3" or " 12" fail. ok is false for
    // "99999999999999999999", which matches but overflows 64 bits.
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!integer.match(text).hasMatch() || !ok)
        return failure(QStringLiteral("not a build number: ") + text);
    return value;
}

SettingsDocument parseSettingsDocument(const QJsonObject &object)
{
    SettingsDocument document;
    document.object = object;
    // Only the JSON string "true" counts; a JSON boolean true compares unequal.
    document.replacesTemplate
        = object.value(QLatin1String("update_url")) == QJsonValue(QStringLiteral("true"));
    if (const QJsonValue url = object.value(QLatin1String("url")); url.isString())
        document.url = url.toString();
    document.source = object.value(QLatin1String("source"));
    const QJsonValue build = object.value(QLatin1String("build"));
    // A build given as a JSON number, not text, fails as "no build".
    document.build = build.isString() ? parseBuildNumber(build.toString())
                                      : failure(QStringLiteral("no build"));
    return document;
}

SettingsDocument parseSettingsDocument(const QString &text)
{
    return parseSettingsDocument(settingsFromText(text));
}

SettingsDocument parseSettingsDocument(int status, const QByteArray &body)
{
    return parseSettingsDocument(settingsDocumentText(status, body));
}

} // namespace skyfold
