#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class SingleInstance;

// A second start of the window on the same program folder hands its files to the window that
// already runs, over a local socket beside the single-instance lock in the user's runtime folder;
// both ends make sure the other runs as the same user. The message is a header line, then each
// absolute path in UTF-8 ended by a NUL, then an empty path. The window answers one byte: Taken
// once the files are queued, NotTaken when it is closing (the second start then waits for the
// lock and opens a window of its own).
class HandOffServer : public QObject {
    Q_OBJECT

public:
    explicit HandOffServer(const QString &socketPath, QObject *parent = nullptr);

    // Starts listening; false when the socket cannot be made (errorString says why). Call it
    // only while holding the program folder's lock: a socket file found there is then stale.
    bool listen();
    QString errorString() const;

    // From now on every hand-off is answered NotTaken: the window is closing, and files queued
    // now would go with it.
    void refuse();

    static QByteArray Message(const QStringList &files);

    static constexpr char Taken = 'K';
    static constexpr char NotTaken = 'N';
    // A message larger than this is refused (a path is at most a few kB).
    static constexpr qsizetype MaxMessageBytes = 16 * 1024 * 1024;

signals:
    void filesReceived(const QStringList &paths);

private:
    void takeConnections();
    void answer(QLocalSocket *socket, const QStringList &files);

    QString m_path;
    QLocalServer *m_server;
    bool m_refusing = false;
};

// A hand-off message as read so far. ParseHandOff takes it with the bytes that came next and
// gives it back read on, so each byte is looked at once however the message is split.
struct HandOffMessage {
    enum class State { More, Bad, Done };
    State state = State::More;
    QStringList files;
    QByteArray path; // the start of a path whose NUL is still to come
    qsizetype size = 0; // bytes read, header included
};
HandOffMessage ParseHandOff(HandOffMessage message, QByteArrayView bytes);

// How a start of the window goes on.
enum class WindowStart {
    OpenWindow, // this process holds the program folder's lock: it opens the window
    Over, // the running window took the files, or there were none to hand over
    Failed, // the files were not taken; error says why
};

// Takes the program folder's lock, or hands files to the window holding it: a closing window's
// files wait for its lock to go (then this process opens the window), and a window not yet
// listening is given a moment. Blocking: it runs before this process has a window of its own.
WindowStart StartOrHandOff(SingleInstance &instance, const QString &socketPath,
                           const QStringList &files, QString &error, int timeoutMs = 30000);
