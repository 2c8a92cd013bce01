/*
 * Converts between INI text and a QVariantMap by passing it through a settings.ini file in a fresh
 * QTemporaryDir, which is removed when each function returns.
 */
#include "base/settingsfile.h"

#include <QFile>
#include <QTemporaryDir>

namespace skyfold {

namespace {
const QString copyName = QStringLiteral("settings.ini");
} // namespace

SettingsValues settingsFromText(const QByteArray &text)
{
    const QTemporaryDir dir;
    QFile copy(dir.filePath(copyName));
    // Failing to make the copy reports AccessError with no values. Otherwise the status of the
    // read is returned along with whatever keys were read.
    if (!dir.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
        return { {}, QSettings::AccessError };
    // Closed so that the written bytes reach the file before QSettings opens it.
    copy.close();
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
    SettingsValues read { {}, settings.status() };
    for (const QString &key : settings.allKeys())
        read.values.insert(key, settings.value(key));
    return read;
}

std::optional<QByteArray> settingsText(const QVariantMap &values)
{
    const QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString path = dir.filePath(copyName);
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile copy(path);
    // An empty map yields empty text, not a failure.
    if (!copy.exists())
        return QByteArray(); // no values: QSettings writes no file
    if (!copy.open(QIODevice::ReadOnly))
        return std::nullopt;
    return copy.readAll();
}

} // namespace skyfold
