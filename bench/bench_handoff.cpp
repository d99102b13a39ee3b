// The window's side of a hand-off under large messages: one and then four clients at once each
// send a 14 MB message (about 230,000 paths) while a 1 ms timer watches how long the event loop
// is kept from running.

#include "app/handoff.h"
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype MessageBytes = 14 * 1000 * 1000;

QStringList manyPaths()
{
    QStringList paths;
    qsizetype bytes = 0;
    for (int i = 0; bytes < MessageBytes; ++i) {
        paths << QStringLiteral("/srv/media/footage/2023 holiday/clip-%1-海滩.flv")
                     .arg(i, 7, 10, QChar('0'));
        bytes += paths.last().toUtf8().size() + 1;
    }
    return paths;
}

// A client as the second start is one, in a thread of its own with blocking calls.
void sendMessage(const QString &socketPath, const QByteArray &message, std::atomic<int> &taken)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(10000))
        return;
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(60000)) { }
    char answer = 0;
    if (socket.waitForReadyRead(60000) && socket.read(&answer, 1) == 1 && answer == 'K')
        ++taken;
}

struct Figures {
    double totalMs = 0;
    double longestBlockMs = 0;
    double busyMs = 0; // the sum of the timer's lateness: time the loop spent in handlers
    int taken = 0;
    qsizetype files = 0;
};

Figures run(const QString &socketPath, const QByteArray &message, int clients)
{
    HandOffServer server(socketPath);
    if (!server.listen()) {
        std::printf("cannot listen: %s\n", qPrintable(server.errorString()));
        return {};
    }
    Figures figures;
    QEventLoop loop;
    int received = 0;
    QObject::connect(&server, &HandOffServer::filesReceived, &loop, [&](const QStringList &paths) {
        figures.files += paths.size();
        if (++received == clients)
            QTimer::singleShot(50, &loop, &QEventLoop::quit); // let the last answer go out
    });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const double late = std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0);
        figures.longestBlockMs = std::max(figures.longestBlockMs, late);
        figures.busyMs += late;
        sinceTick.restart();
    });

    std::atomic<int> taken = 0;
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(sendMessage, socketPath, message, std::ref(taken));
    loop.exec();
    figures.totalMs = double(clock.nsecsElapsed()) / 1e6;
    for (std::thread &thread : threads)
        thread.join();
    figures.taken = taken;
    return figures;
}

// The parser alone over the message in chunks of the size a local socket tends to deliver.
double parseMs(const QByteArray &message)
{
    constexpr qsizetype Chunk = 64 * 1024;
    QElapsedTimer clock;
    clock.start();
    HandOffMessage read;
    for (qsizetype at = 0; at < message.size(); at += Chunk)
        read = ParseHandOff(
            std::move(read),
            QByteArrayView(message).sliced(at).first(std::min(Chunk, message.size() - at)));
    return read.state == HandOffMessage::State::Done ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QTemporaryDir home;
    const QString socketPath = SingleInstance::socketPathFor(runtime.path(), home.path());

    const QStringList paths = manyPaths();
    const QByteArray message = HandOffServer::Message(paths);
    std::printf("message: %.1f MB, %lld paths\n", double(message.size()) / 1e6,
                qlonglong(paths.size()));
    std::printf("parsing alone, in 64 kB chunks: %.0f ms\n", parseMs(message));
    bool ok = true;
    for (int clients : {1, 4}) {
        const Figures f = run(socketPath, message, clients);
        std::printf("%d client(s): all taken in %.0f ms; event loop blocked at most %.1f ms, "
                    "busy %.0f ms in all (goal: blocked < 100 ms)\n",
                    clients, f.totalMs, f.longestBlockMs, f.busyMs);
        ok = ok && f.taken == clients && f.files == clients * paths.size();
    }
    return ok ? 0 : 1;
}
