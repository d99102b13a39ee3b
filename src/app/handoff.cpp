#include "handoff.h"

#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const QByteArray Header = QByteArrayLiteral("velkarin-open 1\n");
constexpr int StalledClientMs = 10000; // a client that connects and sends nothing is dropped
// A window listens a moment after it takes the lock; longer than this, none will.
constexpr int ListenGraceMs = 5000;
constexpr int RetryMs = 50;
constexpr int ListenBacklog = 1024;

// True when the process at the other end of the connected socket runs as this user.
bool peerIsSameUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred peer { };
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(descriptor), &uid, &gid) == 0 && uid == ::geteuid();
#else
    // A Windows pipe made with UserAccessOption admits only the user who made it.
    Q_UNUSED(descriptor);
    return true;
#endif
}

// False when the client has closed its end (its deadline passed while the window was busy).
bool clientWaits(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return false;
#ifdef Q_OS_UNIX
    char byte = 0;
    return ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
#else
    return true;
#endif
}

// A resource path (":/...") counts as absolute for QDir; no file of the user's is one.
bool isAbsoluteFilePath(const QString &path)
{
    return !path.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(path);
}

HandOffMessage refused(HandOffMessage message)
{
    message.state = HandOffMessage::State::Bad;
    message.files.clear();
    message.path.clear();
    return message;
}

} // namespace

HandOffServer::HandOffServer(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_path(socketPath)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Many starts at once (a file manager opening a selection) wait in the kernel's queue; with
    // Qt's 50 the rest would retry their connect in a busy loop and starve the window.
    m_server->setListenBacklogSize(ListenBacklog);
    connect(m_server, &QLocalServer::newConnection, this, &HandOffServer::takeConnections);
}

bool HandOffServer::listen()
{
    // The lock is ours, so a socket file is a dead window's.
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}

QString HandOffServer::errorString() const
{
    return m_server->errorString();
}

void HandOffServer::refuse()
{
    m_refusing = true;
}

QByteArray HandOffServer::Message(const QStringList &files)
{
    QByteArray message = Header;
    for (const QString &file : files)
        message += file.toUtf8() + '\0';
    return message + '\0';
}

HandOffMessage ParseHandOff(HandOffMessage message, QByteArrayView bytes)
{
    using State = HandOffMessage::State;
    if (message.state == State::Done && !bytes.isEmpty())
        return refused(std::move(message)); // the end mark must end the message
    if (message.state != State::More)
        return message;
    if (bytes.size() > HandOffServer::MaxMessageBytes - message.size)
        return refused(std::move(message));
    if (message.size < Header.size()) {
        const qsizetype count = std::min(Header.size() - message.size, bytes.size());
        if (bytes.first(count) != QByteArrayView(Header).sliced(message.size, count))
            return refused(std::move(message));
        message.size += count;
        bytes = bytes.sliced(count);
    }
    message.size += bytes.size();
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\0');
        if (end < 0) {
            message.path += bytes;
            break;
        }
        QString file;
        if (message.path.isEmpty()) {
            file = QString::fromUtf8(bytes.first(end));
        } else {
            message.path += bytes.first(end);
            file = QString::fromUtf8(message.path);
            message.path.clear();
        }
        bytes = bytes.sliced(end + 1);
        if (file.isEmpty()) { // the end mark
            if (!bytes.isEmpty())
                return refused(std::move(message));
            message.state = State::Done;
            break;
        }
        // The second start sends absolute paths; a relative one would name a file relative to
        // the window's own folder.
        if (!isAbsoluteFilePath(file))
            return refused(std::move(message));
        message.files << file;
    }
    return message;
}

void HandOffServer::takeConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(StalledClientMs, socket, &QLocalSocket::abort);
        auto message = std::make_shared<HandOffMessage>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, message] {
            *message = ParseHandOff(std::move(*message), socket->readAll());
            switch (message->state) {
            case HandOffMessage::State::More:
                return;
            case HandOffMessage::State::Bad:
                socket->abort();
                return;
            case HandOffMessage::State::Done:
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                answer(socket, message->files);
                return;
            }
        });
    }
}

// The answer follows the queuing in the same step, so Taken is only ever said of queued files;
// a client that has given up is told nothing, and nothing is queued behind its back.
void HandOffServer::answer(QLocalSocket *socket, const QStringList &files)
{
    if (!clientWaits(socket)) {
        socket->abort();
        return;
    }
    const char answer = m_refusing ? NotTaken : Taken;
    if (!m_refusing)
        emit filesReceived(files);
    socket->write(&answer, 1);
    socket->flush(); // into the kernel now, before anything can close the window
    socket->disconnectFromServer();
}

namespace {

enum class HandOffResult {
    Taken,
    Closing, // the window is closing, or went before it answered: it queued nothing
    NoWindow, // nothing listens at the socket
    Failed,
};

HandOffResult handOffFiles(const QString &socketPath, const QStringList &files,
                           const QDeadlineTimer &deadline, QString &error)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        error = socket.errorString();
        return deadline.hasExpired() ? HandOffResult::Failed : HandOffResult::NoWindow;
    }
    if (!peerIsSameUser(socket.socketDescriptor())) {
        error = QStringLiteral("the socket %1 belongs to another user").arg(socketPath);
        return HandOffResult::Failed;
    }
    socket.write(HandOffServer::Message(files));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    char answer = 0;
    if (socket.bytesToWrite() == 0 && socket.waitForReadyRead(int(deadline.remainingTime()))
        && socket.read(&answer, 1) == 1) {
        if (answer == HandOffServer::Taken)
            return HandOffResult::Taken;
        if (answer == HandOffServer::NotTaken)
            return HandOffResult::Closing;
        error = QStringLiteral("unknown answer from the running window");
        return HandOffResult::Failed;
    }
    if (socket.error() == QLocalSocket::SocketTimeoutError || deadline.hasExpired()) {
        error = QStringLiteral("the running window did not answer in time");
        return HandOffResult::Failed;
    }
    // The window ended the connection without an answer: it is gone, or it refused the message.
    error = socket.errorString();
    return HandOffResult::Closing;
}

} // namespace

WindowStart StartOrHandOff(SingleInstance &instance, const QString &socketPath,
                           const QStringList &files, QString &error, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer listening(ListenGraceMs);
    for (;;) {
        switch (instance.tryLock()) {
        case SingleInstance::Lock::Taken:
            return WindowStart::OpenWindow;
        case SingleInstance::Lock::Failed:
            error = instance.errorString();
            return WindowStart::Failed;
        case SingleInstance::Lock::Held:
            break;
        }
        if (files.isEmpty())
            return WindowStart::Over; // a window runs, and there is nothing to hand it
        QString reason;
        const HandOffResult result = handOffFiles(socketPath, files, deadline, reason);
        switch (result) {
        case HandOffResult::Taken:
            return WindowStart::Over;
        case HandOffResult::Failed:
            error = QStringLiteral("the running window did not take the files (%1)").arg(reason);
            return WindowStart::Failed;
        case HandOffResult::NoWindow:
            if (listening.hasExpired()) {
                error = QStringLiteral("no running window took the files (%1)").arg(reason);
                return WindowStart::Failed;
            }
            break;
        case HandOffResult::Closing:
            // Its lock goes when it has closed; the next window then listens a moment later.
            listening = QDeadlineTimer(ListenGraceMs);
            break;
        }
        if (deadline.hasExpired()) {
            error = result == HandOffResult::Closing
                ? QStringLiteral("the running window is closing and did not end in time")
                : QStringLiteral("no running window took the files (%1)").arg(reason);
            return WindowStart::Failed;
        }
        QThread::msleep(RetryMs);
    }
}
