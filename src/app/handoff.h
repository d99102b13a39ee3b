#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// A second start of the window on the same program folder hands its files to the window that
// already runs, over a local socket beside the single-instance lock (the user's runtime folder,
// and the socket itself only the user may open). The message is a header line, then each path
// in UTF-8 ended by a NUL, then an empty path; the window answers one byte once it has them.
class HandOffServer : public QObject {
    Q_OBJECT

public:
    explicit HandOffServer(const QString &programFolder, QObject *parent = nullptr);

    // Starts listening; false when the socket cannot be made (errorString says why). Call it
    // only while holding the program folder's lock: a socket file found there is then stale.
    bool listen();
    QString errorString() const;

    // What a message holds so far: wait for more, refuse it, or the files it carries.
    struct Parsed {
        enum class State { More, Bad, Done } state;
        QStringList files;
    };
    static Parsed Parse(const QByteArray &message);
    static QByteArray Message(const QStringList &files);

    // A message larger than this is refused (a path is at most a few kB).
    static constexpr qsizetype MaxMessageBytes = 16 * 1024 * 1024;

signals:
    void filesReceived(const QStringList &paths);

private:
    void takeConnections();

    QString m_path;
    QLocalServer *m_server;
};

// The second start's side: hands the files to the window and waits, at most timeoutMs, for its
// answer. False, with the reason in error, when no window took them.
bool HandOffFiles(const QString &programFolder, const QStringList &files, QString &error,
                  int timeoutMs = 5000);
