#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace skyfold {

// What a launcher hands a start so that the window it raises may take the
// focus past the window manager's focus-stealing prevention: the X11 startup
// id (DESKTOP_STARTUP_ID) and the Wayland activation token
// (XDG_ACTIVATION_TOKEN). Either may be empty.
struct LaunchTokens
{
    QByteArray startupId;
    QByteArray activationToken;

    // Both as this process's environment holds them, each dropped when it is
    // not acceptable. Read it before the QGuiApplication: the xcb platform
    // takes DESKTOP_STARTUP_ID out of the environment.
    static LaunchTokens fromEnvironment();
    // 1 to 256 bytes of printable ASCII without blanks: what the
    // specifications allow, and nothing a log line, a property or the
    // environment could be harmed by.
    static bool acceptable(QByteArrayView token);

    bool operator==(const LaunchTokens &) const = default;
};

// One window per user: the first start listens on a local socket in the
// user's runtime directory; a later plain start asks it to come to the
// front, with the launcher's tokens, and ends.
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

    // Passed on by a start that hands over; set before start().
    void setLaunchTokens(LaunchTokens tokens) { m_tokens = std::move(tokens); }

    // Needs a QCoreApplication; waits at most timeoutMs for an answer.
    Outcome start(int timeoutMs = 3000);
    QString socketPath() const { return m_path; }

signals:
    // Another start asked this instance to come to the front; the tokens are
    // its launcher's, each empty when it had none or none acceptable.
    void activationRequested(const QByteArray &startupId, const QByteArray &activationToken);

private:
    bool handOver(int timeoutMs);
    void serve();
    void read(QLocalSocket *socket);

    QString m_path;
    LaunchTokens m_tokens;
    std::unique_ptr<QLocalServer> m_server;
    int m_timeoutMs = 3000;
};

} // namespace skyfold
