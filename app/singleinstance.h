#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace skyfold {

// One window per user: the first start listens on a local socket in the
// user's runtime directory; a later plain start asks it to come to the
// front and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Serving, // this is the instance; later starts hand over to it
        HandedOver, // another instance runs and was asked to come to the front
        Alone, // no socket (unusable location, or a running one that does not answer)
    };

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/info.brisvane.skyfold.socket; without a runtime
    // directory, one in the temporary directory named with the user id.
    static QString defaultSocketPath();

    // Needs a QCoreApplication; waits at most timeoutMs for an answer.
    Outcome start(int timeoutMs = 3000);
    QString socketPath() const { return m_path; }

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    bool handOver(int timeoutMs);
    void serve();

    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace skyfold
