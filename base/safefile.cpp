#include "base/safefile.h"

#include "base/sizetext.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skyfold {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileRead refused(QString why)
{
    return { FileRead::Outcome::Refused, {}, std::move(why) };
}

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("%1 bytes, more than %2").arg(size).arg(sizeText(maxBytes));
}

// What is at the path: stat() following links, lstat() otherwise.
int statAt(const QByteArray &name, FileLinks links, struct stat *info)
{
    return links == FileLinks::Follow ? ::stat(name.constData(), info)
                                      : ::lstat(name.constData(), info);
}

} // namespace

FileRead readRegularFile(const QString &path, qint64 maxBytes, FileLinks links)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (statAt(name, links, &info) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            return refused(errorText(error));
        if (::lstat(name.constData(), &info) == 0)
            return refused(QStringLiteral("a link to nothing"));
        return {};
    }
    if (S_ISLNK(info.st_mode))
        return refused(QStringLiteral("a link"));
    if (!S_ISREG(info.st_mode))
        return refused(QStringLiteral("not a regular file"));
    if (info.st_size > maxBytes)
        return refused(tooLarge(info.st_size, maxBytes));

    // Not blocking: what was a regular file a moment ago may be a named pipe
    // now. Never the controlling terminal.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
        | (links == FileLinks::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR ? FileRead {} : refused(errorText(error));
    }
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return refused(errorText(errno));
    if (!S_ISREG(info.st_mode))
        return refused(QStringLiteral("not a regular file"));
    if (info.st_size > maxBytes)
        return refused(tooLarge(info.st_size, maxBytes));

    // To the end, and one byte past the limit at most: the size said may be
    // out of date, or 0 for a file the kernel makes up as it is read.
    QByteArray bytes(qMin<qint64>(info.st_size, maxBytes) + 1, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(qMin<qint64>(bytes.size() * 2, maxBytes + 1));
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(errorText(errno));
        if (got == 0)
            break;
        total += got;
        if (total > maxBytes)
            return refused(QStringLiteral("more than %1").arg(sizeText(maxBytes)));
    }
    bytes.truncate(total);
    return { FileRead::Outcome::Read, std::move(bytes), {} };
}

bool writeFileAtomically(
    const QString &path, const QByteArray &bytes, FileLinks links, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // QSaveFile writes through a link, and replaces a device or pipe by a
    // file: one a link reaches is left alone, the link itself replaced.
    const bool replaced = (links == FileLinks::Refuse && ::lstat(name.constData(), &info) == 0
                              && S_ISLNK(info.st_mode))
        || (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)
            && !S_ISDIR(info.st_mode));
    if (replaced && ::unlink(name.constData()) != 0) {
        if (why)
            *why = errorText(errno);
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

} // namespace skyfold
