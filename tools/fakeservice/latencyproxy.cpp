#include "tools/fakeservice/latencyproxy.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QQueue>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace skyfold::fake {

namespace {

// The answer's pieces on their way to the client, each with the time it is
// due; one timer lets them out in the order they came.
struct Delayed
{
    // Each piece carries its own deadline, so a piece that arrives 50 ms after another still waits
    // the full latency from its own arrival.
    QQueue<std::pair<QDeadlineTimer, QByteArray>> pieces;
    // Set when upstream disconnects; release() closes the client only when this is true and no
    // piece is left.
    bool upstreamClosed = false;
    QTimer timer;
};

} // namespace

LatencyProxy::LatencyProxy(quint16 targetPort, int latencyMs, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
    , m_latencyMs(qMax(0, latencyMs))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several pending clients, so the loop takes them
        // all.
        while (QTcpSocket *client = m_server.nextPendingConnection())
            forward(client);
    });
}

quint16 LatencyProxy::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server.serverPort();
}

void LatencyProxy::forward(QTcpSocket *client)
{
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Both die with the client's connection.
    auto *upstream = new QTcpSocket(client);
    // Shared because the timer slot, hold and the disconnect handler all capture it; it lives as
    // long as the last of those lambdas.
    auto delayed = std::make_shared<Delayed>();
    delayed->timer.setSingleShot(true);
    delayed->timer.setTimerType(Qt::PreciseTimer);
    upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);

    // With a latency of 200 ms and pieces queued at t=0 and t=50, the first is written at t=200
    // and the timer is re-armed for the remaining 50 ms.
    const auto release = [client, delayed] {
        while (!delayed->pieces.isEmpty() && delayed->pieces.head().first.hasExpired())
            client->write(delayed->pieces.dequeue().second);
        if (!delayed->pieces.isEmpty())
            delayed->timer.start(int(delayed->pieces.head().first.remainingTime()));
        else if (delayed->upstreamClosed)
            client->disconnectFromHost(); // after the bytes written
    };
    QObject::connect(&delayed->timer, &QTimer::timeout, client, release);
    // The timer is started here only when idle; while it runs, release() re-arms it from the
    // head's deadline, so a later piece never shortens an earlier wait.
    const auto hold = [this, delayed, release](QByteArray piece) {
        delayed->pieces.enqueue(
            { QDeadlineTimer(m_latencyMs, Qt::PreciseTimer), std::move(piece) });
        if (!delayed->timer.isActive())
            delayed->timer.start(m_latencyMs);
        // A zero deadline has already expired, so the piece is written at once instead of waiting
        // for a timer tick.
        if (m_latencyMs == 0)
            release();
    };

    // A request sent before the upstream connection is up waits in its buffer.
    QObject::connect(client, &QTcpSocket::readyRead, upstream,
        [client, upstream] { upstream->write(client->readAll()); });
    QObject::connect(
        upstream, &QTcpSocket::readyRead, client, [upstream, hold] { hold(upstream->readAll()); });
    // If the timer is still running, pieces are pending and release() will close the client after
    // the last one; otherwise it closes now.
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [delayed, release] {
        delayed->upstreamClosed = true;
        if (!delayed->timer.isActive())
            release();
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
        // Upstream is a child of the client, so deleteLater removes it with the client after the
        // abort.
        upstream->abort();
        client->deleteLater();
    });
}

} // namespace skyfold::fake
