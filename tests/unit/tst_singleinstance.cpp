// One window per user: a plain second start hands over to the first, and
// every fault of the socket leaves a window that works on its own.
#include "app/singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using skyfold::LaunchTokens;
using skyfold::SingleInstance;
using Outcome = SingleInstance::Outcome;

namespace {

// The environment of a start, put back as it was when the test ends.
class Environment
{
public:
    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            it->isNull() ? qunsetenv(it.key().constData()) : qputenv(it.key().constData(), *it);
    }

private:
    QHash<QByteArray, QByteArray> m_saved;
};

// A client that writes its bytes the way it likes, as a stranger or an
// older build would.
bool talk(const QString &path, const QByteArray &bytes, QByteArray *answer = nullptr)
{
    QLocalSocket client;
    client.connectToServer(path);
    if (!client.waitForConnected(1000))
        return false;
    client.write(bytes);
    client.flush();
    // The running instance answers "ok" to a start of ours and closes on a
    // stranger; either way there is an end.
    const bool ended = QTest::qWaitFor([&client] {
        return client.canReadLine() || client.state() == QLocalSocket::UnconnectedState;
    });
    if (!ended)
        return false;
    if (answer)
        *answer = client.readAll();
    client.abort();
    return true;
}

// The first start, serving in a directory of its own, and what it has been
// asked.
struct Running
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.socket"));
    SingleInstance instance { path };
    QSignalSpy asked { &instance, &SingleInstance::activationRequested };
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QString socketIn(const QTemporaryDir &dir)
    {
        return dir.filePath(QStringLiteral("app.socket"));
    }

private slots:
    void secondStartHandsOver()
    {
        Running first;
        QCOMPARE(first.instance.start(), Outcome::Serving);
        for (int i = 1; i <= 2; ++i) {
            SingleInstance second(first.path);
            QCOMPARE(second.start(), Outcome::HandedOver);
            QTRY_COMPARE(first.asked.size(), i);
        }
    }

    // What the launcher gave the second start reaches the first; a token
    // that is not printable ASCII without blanks, or longer than 256 bytes,
    // is dropped, and the window still comes to the front.
    void tokensTravel_data()
    {
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("activationToken");
        QTest::addColumn<QByteArray>("startupIdArriving");
        QTest::addColumn<QByteArray>("activationTokenArriving");
        const QByteArray x11 = "xfce4-panel-1234-mercury-skyfold-0_TIME92345678";
        const QByteArray wayland = "kwin-8f3c2a1e-5d7b-4e0a-9c61-2f4e8d9a7b35";
        const QByteArray none;
        QTest::newRow("both") << x11 << wayland << x11 << wayland;
        QTest::newRow("X11 alone") << x11 << none << x11 << none;
        QTest::newRow("Wayland alone") << none << wayland << none << wayland;
        QTest::newRow("none") << none << none << none << none;
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << none << none;
        QTest::newRow("256 bytes") << QByteArray(256, 'a') << none << QByteArray(256, 'a') << none;
        QTest::newRow("257 bytes") << QByteArray(257, 'a') << wayland << none << wayland;
        QTest::newRow("a blank") << QByteArray("id_TIME1 x") << wayland << none << wayland;
        QTest::newRow("a newline") << x11 << QByteArray("tok\nactivate") << x11 << none;
        QTest::newRow("a tab") << QByteArray("id\t_TIME1") << none << none << none;
        QTest::newRow("an escape") << QByteArray("id\x1b[2J") << none << none << none;
        QTest::newRow("DEL") << none << QByteArray("tok\x7f") << none << none;
        QTest::newRow("not ASCII")
            << QByteArray("запуск_TIME1") << QByteArray("tok\xff") << none << none;
    }

    void tokensTravel()
    {
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, activationToken);
        QFETCH(QByteArray, startupIdArriving);
        QFETCH(QByteArray, activationTokenArriving);
        Running first;
        QCOMPARE(first.instance.start(), Outcome::Serving);

        Environment env;
        env.set("DESKTOP_STARTUP_ID", startupId);
        env.set("XDG_ACTIVATION_TOKEN", activationToken);
        SingleInstance second(first.path);
        second.setLaunchTokens(LaunchTokens::fromEnvironment());
        QCOMPARE(second.start(), Outcome::HandedOver);
        QTRY_COMPARE(first.asked.size(), 1);
        QCOMPARE(first.asked[0][0].toByteArray(), startupIdArriving);
        QCOMPARE(first.asked[0][1].toByteArray(), activationTokenArriving);
    }

    // Bytes that no start of ours sends: the running instance drops the
    // token and still comes to the front.
    void hostileTokenLines_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("startupIdArriving");
        QTest::newRow("a good one")
            << QByteArray("activate\nstartup-id a_TIME1\n") << QByteArray("a_TIME1");
        QTest::newRow("a blank") << QByteArray("activate\nstartup-id a b\n") << QByteArray();
        QTest::newRow("a control byte") << QByteArray("activate\nstartup-id a\x07"
                                                      "b\n")
                                        << QByteArray();
        QTest::newRow("not ASCII") << QByteArray("activate\nstartup-id \xd0\xb9\n") << QByteArray();
        QTest::newRow("too long") << QByteArray("activate\nstartup-id " + QByteArray(300, 'a')
            + "\n") << QByteArray();
        QTest::newRow("no end, and more than ours")
            << QByteArray("activate\nstartup-id " + QByteArray(5000, 'a')) << QByteArray();
        QTest::newRow("carriage return")
            << QByteArray("activate\nstartup-id a\r\n") << QByteArray();
        QTest::newRow("unknown lines around")
            << QByteArray("activate\ncolour red\nstartup-id a_TIME1\n\n") << QByteArray("a_TIME1");
    }

    void hostileTokenLines()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, startupIdArriving);
        Running first;
        QCOMPARE(first.instance.start(), Outcome::Serving);
        QVERIFY(talk(first.path, message));
        QTRY_COMPARE(first.asked.size(), 1);
        QCOMPARE(first.asked[0][0].toByteArray(), startupIdArriving);
        QCOMPARE(first.asked[0][1].toByteArray(), QByteArray());
        // Still serving.
        SingleInstance second(first.path);
        QCOMPARE(second.start(), Outcome::HandedOver);
        QTRY_COMPARE(first.asked.size(), 2);
    }

    // An older start sends the line alone and closes on the answer.
    void olderStartIsServed()
    {
        Running first;
        QCOMPARE(first.instance.start(), Outcome::Serving);
        QByteArray answer;
        QVERIFY(talk(first.path, "activate\n", &answer));
        QCOMPARE(answer, QByteArray("ok\n"));
        QTRY_COMPARE(first.asked.size(), 1);
        QCOMPARE(first.asked[0][0].toByteArray(), QByteArray());
        QCOMPARE(first.asked[0][1].toByteArray(), QByteArray());
    }

    // An older running instance reads one line, which must be the bare
    // "activate", answers and closes: a start with tokens hands over to it.
    void olderInstanceServesAStartWithTokens()
    {
        QTemporaryDir dir;
        QLocalServer older;
        QVERIFY(older.listen(socketIn(dir)));
        int activations = 0;
        connect(&older, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *socket = older.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [&activations, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == "activate\n") {
                    ++activations;
                    socket->write("ok\n");
                }
                socket->disconnectFromServer();
            });
        });
        SingleInstance next(socketIn(dir));
        next.setLaunchTokens({ "id_TIME1", "token" });
        QCOMPARE(next.start(), Outcome::HandedOver);
        QCOMPARE(activations, 1);
    }

    // A crash leaves the socket file behind with no one listening.
    void leftoverSocketIsTakenOver()
    {
        QTemporaryDir dir;
        // A bound socket closed without unlinking its file, as a crash leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketIn(dir));
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketIn(dir)));
        SingleInstance next(socketIn(dir));
        QCOMPARE(next.start(), Outcome::Serving);
        SingleInstance after(socketIn(dir));
        QCOMPARE(after.start(), Outcome::HandedOver);
    }

    // A running instance that accepts and never answers (hung, or not ours).
    void silentListenerLeavesAWindowOfItsOwn()
    {
        QTemporaryDir dir;
        QLocalServer silent;
        QVERIFY(silent.listen(socketIn(dir)));
        SingleInstance next(socketIn(dir));
        QCOMPARE(next.start(200), Outcome::Alone);
    }

    void unusableLocationLeavesAWindowOfItsOwn()
    {
        QTemporaryDir dir;
        SingleInstance next(dir.filePath(QStringLiteral("missing/app.socket")));
        QCOMPARE(next.start(200), Outcome::Alone);
    }

    // A stray client's bytes neither raise the window nor stop the service.
    void strangerIsIgnored()
    {
        Running first;
        QCOMPARE(first.instance.start(), Outcome::Serving);
        QLocalSocket stranger;
        stranger.connectToServer(first.path);
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write("GET / HTTP/1.0\n");
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(first.asked.size(), 0);
        SingleInstance second(first.path);
        QCOMPARE(second.start(), Outcome::HandedOver);
        QTRY_COMPARE(first.asked.size(), 1);
    }

    void runtimeDirectoryHoldsTheSocket()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QCOMPARE(
            SingleInstance::defaultSocketPath(), runtime.filePath("info.brisvane.skyfold.socket"));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = SingleInstance::defaultSocketPath();
        QVERIFY(fallback.startsWith(QDir::tempPath()));
        QVERIFY(fallback.contains(QString::number(::getuid())));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
