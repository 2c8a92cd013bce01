#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace skyfold {

// The settings document's members that the application reads, each as it
// can be used.
struct SettingsDocument
{
    // The whole document: the empty object for a text that is not a JSON
    // object.
    QJsonObject object;
    // "update_url" is the text "true": "url" replaces the picture address
    // template.
    bool replacesTemplate = false;
    // "url", when it is text.
    std::optional<QString> url;
    // "source", as the source choice reads it.
    QJsonValue source;
    // "build", the newest build, written as a whole decimal number in text.
    Result<qint64> build;
};

// The document's text from an answer: the body of a 200 answer when it is
// valid UTF-8, "{}" for anything else.
QString settingsDocumentText(int status, const QByteArray &body);
// The body as UTF-8 text, or why it is not.
Result<QString> utf8Text(const QByteArray &body);
// The settings the text holds: the empty object when it is not a JSON object.
QJsonObject settingsFromText(const QString &text);

// A build number as builds are written: a whole decimal integer with an
// optional sign, within 64 bits.
Result<qint64> parseBuildNumber(const QString &text);

SettingsDocument parseSettingsDocument(const QJsonObject &object);
SettingsDocument parseSettingsDocument(const QString &text);
SettingsDocument parseSettingsDocument(int status, const QByteArray &body);

} // namespace skyfold
