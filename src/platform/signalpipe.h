#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns POSIX signals into a Qt signal delivered from the event loop: the handler itself only
// writes the signal's number to a socket pair (close-on-exec and non-blocking, so no child holds
// it and the handler never waits). A signal number belongs to one pipe; each pipe lives as long
// as the program, whose handlers keep writing to it.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    SignalPipe(const QList<int> &signalNumbers, QObject *parent = nullptr);

signals:
    void received(int signalNumber);

private:
    void readSignals();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
