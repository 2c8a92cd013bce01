#pragma once

#include <QObject>
#include <QTcpServer>

namespace skyfold::fake {

// A service far away: forwards every connection on 127.0.0.1 to a local
// port and holds back each piece of the answer for a fixed time before the
// client gets it, in order. What the client sends goes through at once.
class LatencyProxy : public QObject
{
    Q_OBJECT

public:
    LatencyProxy(quint16 targetPort, int latencyMs, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; port 0 picks a free one. Returns the port,
    // or 0 when it cannot listen.
    quint16 listen(quint16 port = 0);

private:
    void forward(class QTcpSocket *client);

    QTcpServer m_server;
    quint16 m_targetPort;
    int m_latencyMs;
};

} // namespace skyfold::fake
