#pragma once

#include <QString>

#include <functional>

namespace skyfold {

// The application's own log line: "[YYYY-MM-DD HH:MM:SS.ffffff] message" on
// standard output. Lines are queued and written by one writer thread, so a
// slow pipe never blocks the user interface and no line is dropped or split.
void debugPrintEx(const QString &message);

// A plain console line without the time stamp (debug lines of the chooser,
// the markup's link failures).
void debugPrint(const QString &message);

// An error that nobody handled; written to standard error.
void printUnhandledError(const QString &message);

// Blocks until every queued line has been written.
void flushLog();

// Test hook: while an instance lives, every line (stamped lines included,
// without their stamp) is also handed to the callback.
class LogTap
{
public:
    explicit LogTap(std::function<void(const QString &line)> sink);
    ~LogTap();
    LogTap(const LogTap &) = delete;
    LogTap &operator=(const LogTap &) = delete;
};

// Formats the time stamp of a log line for the given moment (microseconds
// since the Unix epoch, local time).
QString logTimestamp(qint64 microsSinceEpoch);

} // namespace skyfold
