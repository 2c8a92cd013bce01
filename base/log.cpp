/*
 * Writes log lines through one background thread: each print hands its message to every registered
 * tap, then queues the UTF-8 line with its descriptor for the writer, which drains the queue in
 * batches. flushLog waits until every line posted before it is written, by comparing two counters.
 * The writer is a function-local static, so its thread starts on first use and, at exit, writes
 * what is still queued before it is joined.
 */
#include "base/log.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace skyfold {
namespace {

// Loops because write may take only part of the buffer; an interrupted call is retried, and any
// other error drops the rest.
void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // closed output: nothing more can be done
        }
        data += n;
        left -= n;
    }
}

class Writer
{
public:
    Writer()
        : m_thread([this] { run(); })
    { }
    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void post(int fd, QByteArray line)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back({ fd, std::move(line) });
            ++m_posted;
        }
        m_wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        // Only lines posted before the call are awaited: with 3 posted and 1 written it returns
        // once written reaches 3, even if more arrive meanwhile.
        const quint64 target = m_posted;
        m_drained.wait(lock, [&] { return m_written >= target; });
    }

private:
    struct Item
    {
        int fd;
        QByteArray bytes;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                return;
            std::deque<Item> batch;
            // The whole queue is taken at once and the lock released before writing, so posting
            // threads never wait on a slow descriptor.
            batch.swap(m_queue);
            lock.unlock();
            // Lines bound for one descriptor go out in one write where possible.
            QByteArray out;
            int fd = -1;
            for (auto &item : batch) {
                // Neighbouring items for one descriptor are joined, so stdout, stdout, stderr
                // gives two writes, in that order.
                if (item.fd != fd && !out.isEmpty()) {
                    writeAll(fd, out);
                    out.clear();
                }
                fd = item.fd;
                out += item.bytes;
            }
            if (!out.isEmpty())
                writeAll(fd, out);
            lock.lock();
            m_written += batch.size();
            m_drained.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Item> m_queue;
    quint64 m_posted = 0;
    quint64 m_written = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

Writer &writer()
{
    static Writer instance;
    return instance;
}

struct Tap
{
    const LogTap *owner;
    std::function<void(const QString &)> sink;
};

// Each print calls every sink while holding this non-recursive mutex, so a sink must not log or
// create a tap.
std::mutex tapMutex;
std::vector<Tap> taps;

void toTaps(const QString &line)
{
    std::lock_guard lock(tapMutex);
    for (const Tap &tap : taps)
        tap.sink(line);
}

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

QString logTimestamp(qint64 micros)
{
    // E.g. 1500000 gives second 1 and fraction 500000, printed as .500000.
    const std::time_t seconds = std::time_t(micros / 1000000);
    const int fraction = int(micros % 1000000);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", local.tm_year + 1900,
        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, fraction);
    return QString::fromLatin1(text);
}

void debugPrintEx(const QString &message)
{
    // Taps get the bare message; only the written line carries the stamp.
    QString line = QLatin1Char('[') + logTimestamp(nowMicros()) + QLatin1String("] ") + message;
    toTaps(message);
    line += QLatin1Char('\n');
    writer().post(STDOUT_FILENO, line.toUtf8());
}

void debugPrint(const QString &message)
{
    toTaps(message);
    writer().post(STDOUT_FILENO, (message + QLatin1Char('\n')).toUtf8());
}

void printUnhandledError(const QString &message)
{
    toTaps(message);
    writer().post(STDERR_FILENO, (message + QLatin1Char('\n')).toUtf8());
}

void flushLog()
{
    writer().flush();
}

LogTap::LogTap(std::function<void(const QString &)> sink)
{
    std::lock_guard lock(tapMutex);
    taps.push_back({ this, std::move(sink) });
}

LogTap::~LogTap()
{
    // Taps may end in any order: each removes its own.
    std::lock_guard lock(tapMutex);
    std::erase_if(taps, [this](const Tap &tap) { return tap.owner == this; });
}

} // namespace skyfold
