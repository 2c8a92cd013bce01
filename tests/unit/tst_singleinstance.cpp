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

using skyfold::SingleInstance;
using Outcome = SingleInstance::Outcome;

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
        QTemporaryDir dir;
        SingleInstance first(socketIn(dir));
        QCOMPARE(first.start(), Outcome::Serving);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        for (int i = 1; i <= 2; ++i) {
            SingleInstance second(socketIn(dir));
            QCOMPARE(second.start(), Outcome::HandedOver);
            QCOMPARE(asked.size(), i);
        }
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
        QTemporaryDir dir;
        SingleInstance first(socketIn(dir));
        QCOMPARE(first.start(), Outcome::Serving);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(socketIn(dir));
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write("GET / HTTP/1.0\n");
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.size(), 0);
        SingleInstance second(socketIn(dir));
        QCOMPARE(second.start(), Outcome::HandedOver);
        QCOMPARE(asked.size(), 1);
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
