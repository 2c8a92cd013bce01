#pragma once

#include <QByteArray>
#include <QSettings>
#include <QVariantMap>

#include <optional>

namespace skyfold {

// A settings file as QSettings reads it: its keys and values, and whether it
// was read whole.
struct SettingsValues
{
    QVariantMap values;
    QSettings::Status status = QSettings::NoError;
};

// QSettings opens the file it is made on and reads it on the spot, however
// big, and waits forever on a named pipe: it only ever reads or writes a
// private copy. The bytes come from readRegularFile() and go through
// writeFileAtomically().

// The values of INI text, as QSettings reads them from a file.
SettingsValues settingsFromText(const QByteArray &text);
// INI text holding these values alone, as QSettings writes them; none when
// no private copy could be made.
std::optional<QByteArray> settingsText(const QVariantMap &values);

} // namespace skyfold
