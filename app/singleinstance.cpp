#include "app/singleinstance.h"

#include "base/log.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <unistd.h>

namespace skyfold {

namespace {
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
const QByteArray doneMessage = QByteArrayLiteral("ok\n");
} // namespace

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
    // An event loop of its own rather than the socket's blocking waits, so
    // that an instance in the same thread (the tests) can answer.
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool done = false;
    QByteArray answer;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &socket, [&] { socket.write(activateMessage); });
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
    socket.abort();
    if (!done)
        debugPrintEx(QStringLiteral(
            "-> WARNING: the running window does not answer; this one stays on its own"));
    return done;
}

void SingleInstance::serve()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64)
                    socket->abort(); // not one of ours
                return;
            }
            if (socket->readLine() == activateMessage) {
                emit activationRequested();
                socket->write(doneMessage);
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace skyfold
