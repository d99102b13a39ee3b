#include "handoff.h"

#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

const QByteArray Header = QByteArrayLiteral("velkarin-open 1\n");
const char Answer = 'K';
constexpr int StalledClientMs = 10000; // a client that connects and sends nothing is dropped

} // namespace

HandOffServer::HandOffServer(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_path(SingleInstance::socketPathFor(programFolder))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOffServer::takeConnections);
}

bool HandOffServer::listen()
{
    if (m_server->listen(m_path))
        return true;
    // The lock is ours, so the socket file is a dead window's.
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}

QString HandOffServer::errorString() const
{
    return m_server->errorString();
}

QByteArray HandOffServer::Message(const QStringList &files)
{
    QByteArray message = Header;
    for (const QString &file : files)
        message += file.toUtf8() + '\0';
    return message + '\0';
}

HandOffServer::Parsed HandOffServer::Parse(const QByteArray &message)
{
    using State = Parsed::State;
    if (!message.startsWith(Header.left(message.size())) || message.size() > MaxMessageBytes)
        return {State::Bad, {}};
    QStringList files;
    qsizetype at = Header.size();
    while (at < message.size()) {
        const qsizetype end = message.indexOf('\0', at);
        if (end < 0)
            break;
        if (end == at) // the end mark, which must end the message
            return end + 1 == message.size() ? Parsed{State::Done, files} : Parsed{State::Bad, {}};
        files << QString::fromUtf8(message.mid(at, end - at));
        at = end + 1;
    }
    return {State::More, {}};
}

void HandOffServer::takeConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(StalledClientMs, socket, &QLocalSocket::abort);
        auto message = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, message] {
            *message += socket->readAll();
            const Parsed parsed = Parse(*message);
            if (parsed.state == Parsed::State::More)
                return;
            if (parsed.state == Parsed::State::Bad) {
                socket->abort();
                return;
            }
            emit filesReceived(parsed.files);
            socket->write(&Answer, 1);
            socket->disconnectFromServer();
        });
    }
}

bool HandOffFiles(const QString &programFolder, const QStringList &files, QString &error,
                  int timeoutMs)
{
    const QString path = SingleInstance::socketPathFor(programFolder);
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The window takes the lock a moment before it listens: try again until the deadline.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired()) {
            error
                = QStringLiteral("no running window took the files (%1)").arg(socket.errorString());
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(HandOffServer::Message(files));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    char answer = 0;
    if (socket.bytesToWrite() > 0 || !socket.waitForReadyRead(int(deadline.remainingTime()))
        || socket.read(&answer, 1) != 1 || answer != Answer) {
        error = QStringLiteral("the running window did not take the files (%1)")
                    .arg(socket.errorString());
        return false;
    }
    return true;
}
