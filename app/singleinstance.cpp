#include "app/singleinstance.h"

#include "base/log.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

namespace skyfold {

// The conversation over the socket, in lines:
//   the new start:    "activate", then "startup-id ID" and "activation-token
//                     TOKEN" for the tokens it has, and closes once answered;
//   the running one:  "ok" as soon as it has read "activate"; it comes to the
//                     front when the start has closed (or after the timeout),
//                     with the tokens it has read by then.
// A running instance of an older build reads the first line alone and comes
// to the front without the tokens; an older start sends the first line alone.
namespace {
const QByteArray activateLine = QByteArrayLiteral("activate");
const QByteArray startupIdKey = QByteArrayLiteral("startup-id ");
const QByteArray activationTokenKey = QByteArrayLiteral("activation-token ");
const QByteArray doneMessage = QByteArrayLiteral("ok\n");
constexpr qsizetype maxTokenSize = 256;
// The longest conversation of ours, with some room; more is not ours.
constexpr qsizetype maxMessageSize = 1024;
// Before "activate", a line of a stranger is given up on sooner.
constexpr qsizetype maxFirstLineSize = 64;
} // namespace

bool LaunchTokens::acceptable(QByteArrayView token)
{
    return !token.isEmpty() && token.size() <= maxTokenSize
        && std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

LaunchTokens LaunchTokens::fromEnvironment()
{
    const auto read = [](const char *name) {
        QByteArray value = qgetenv(name);
        return acceptable(value) ? value : QByteArray();
    };
    return { read("DESKTOP_STARTUP_ID"), read("XDG_ACTIVATION_TOKEN") };
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("info.brisvane.skyfold.socket"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("info.brisvane.skyfold-%1.socket").arg(::getuid()));
}

SingleInstance::Outcome SingleInstance::start(int timeoutMs)
{
    m_timeoutMs = timeoutMs;
    // Two starts at the same moment must not both find no one and both
    // listen: the check and the listen happen under one lock.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(timeoutMs * 2);
    if (!lock.tryLock(timeoutMs)) {
        debugPrintEx(QStringLiteral("-> WARNING: cannot lock %1; this window stays on its own")
                         .arg(lock.fileName()));
        return Outcome::Alone;
    }
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(timeoutMs)) {
            probe.abort();
            return handOver(timeoutMs) ? Outcome::HandedOver : Outcome::Alone;
        }
    }
    // A socket file that no one listens on is left over from a crash.
    QLocalServer::removeServer(m_path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        debugPrintEx(
            QStringLiteral("-> WARNING: cannot listen on %1 (%2); this window stays on its own")
                .arg(m_path, server->errorString()));
        return Outcome::Alone;
    }
    m_server = std::move(server);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::serve);
    return Outcome::Serving;
}

bool SingleInstance::handOver(int timeoutMs)
{
    QByteArray message = activateLine + '\n';
    if (!m_tokens.startupId.isEmpty())
        message += startupIdKey + m_tokens.startupId + '\n';
    if (!m_tokens.activationToken.isEmpty())
        message += activationTokenKey + m_tokens.activationToken + '\n';

    // An event loop of its own rather than the socket's blocking waits, so
    // that an instance in the same thread (the tests) can answer.
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool done = false;
    QByteArray answer;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &socket, [&] { socket.write(message); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.contains('\n')) {
            done = answer == doneMessage;
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToServer(m_path);
    timer.start(timeoutMs);
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec();
    // Closing is what tells the running instance that the tokens are all there.
    socket.abort();
    if (!done)
        debugPrintEx(QStringLiteral(
            "-> WARNING: the running window does not answer; this one stays on its own"));
    return done;
}

namespace {

// One start's conversation with the running instance.
struct Conversation
{
    QByteArray buffer;
    bool activated = false;
    bool finished = false;
    LaunchTokens tokens;
};

void takeToken(QByteArray &slot, QByteArrayView value)
{
    if (slot.isEmpty() && LaunchTokens::acceptable(value))
        slot = value.toByteArray();
}

} // namespace

void SingleInstance::serve()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto talk = std::make_shared<Conversation>();
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        const auto finish = [this, socket, talk] {
            if (talk->finished)
                return;
            talk->finished = true;
            socket->disconnectFromServer();
            socket->deleteLater();
            if (talk->activated)
                emit activationRequested(talk->tokens.startupId, talk->tokens.activationToken);
        };
        const auto read = [socket, talk, finish] {
            if (talk->finished)
                return;
            if (socket->bytesAvailable() > 0)
                talk->buffer += socket->read(maxMessageSize + 1 - talk->buffer.size());
            qsizetype end;
            while ((end = talk->buffer.indexOf('\n')) >= 0) {
                const QByteArray line = talk->buffer.left(end);
                talk->buffer.remove(0, end + 1);
                if (!talk->activated) {
                    if (line != activateLine) {
                        talk->finished = true; // not one of ours
                        socket->abort();
                        socket->deleteLater();
                        return;
                    }
                    talk->activated = true;
                    socket->write(doneMessage);
                } else if (line.startsWith(startupIdKey)) {
                    takeToken(
                        talk->tokens.startupId, QByteArrayView(line).sliced(startupIdKey.size()));
                } else if (line.startsWith(activationTokenKey)) {
                    takeToken(talk->tokens.activationToken,
                        QByteArrayView(line).sliced(activationTokenKey.size()));
                }
            }
            // Too much without a line's end: the rest is not listened to.
            if (talk->buffer.size() > (talk->activated ? maxMessageSize : maxFirstLineSize)) {
                if (talk->activated) {
                    finish();
                } else {
                    talk->finished = true;
                    socket->abort();
                    socket->deleteLater();
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, this, [read, finish] {
            read();
            finish();
        });
        connect(limit, &QTimer::timeout, this, finish);
        limit->start(m_timeoutMs);
        read(); // what came with the connection
    }
}

} // namespace skyfold
