#pragma once

#include <QByteArray>
#include <QString>

namespace skyfold {

// How a path that is a symbolic link is taken. A file the application alone
// writes (a kept answer) is never a link: one there is refused, and replaced
// by the next write. A file the user may keep elsewhere (the preferences
// linked into a folder of dotfiles) is followed, to a regular file only.
enum class FileLinks { Follow, Refuse };

struct FileRead
{
    enum class Outcome { Read, Absent, Refused };
    Outcome outcome = Outcome::Absent;
    QByteArray bytes; // Read: the whole file
    QString why; // Refused: why, in a few words ("not a regular file")
};

// The one way the application reads a file of its own: the whole of a
// regular file of at most maxBytes, read without ever waiting. A named pipe,
// a device (also behind a link), a directory, a file over the limit (or one
// that grows past it while it is read) and a file that cannot be opened or
// read are refused with the reason, and what they hold is never read; no
// file at all is absent. The type is looked at before the file is opened,
// since opening a device can act (a watchdog arms itself), and again on the
// open descriptor.
FileRead readRegularFile(const QString &path, qint64 maxBytes, FileLinks links);

// Writes the whole file through a temporary file and a rename, so that a
// crash leaves the old or the new bytes. A named pipe, a device or a link
// into one at the path is removed first, never written through, and so is
// any link when links are refused. False, with the reason, when it cannot
// be written.
bool writeFileAtomically(
    const QString &path, const QByteArray &bytes, FileLinks links, QString *why = nullptr);

} // namespace skyfold
