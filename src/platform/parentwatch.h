#pragma once

#include <QObject>

// A child ends with the process that started it. Between fork and exec (it only makes system
// calls): the kernel sends signalNumber to the calling process when the thread that started it
// ends. False when that parent has ended already; the caller then ends at once.
bool EndWithParent(qint64 parent, int signalNumber);

// Tells, from the event loop, that the process that started this one has ended: the one named by
// ParentVariable, else the parent at construction. Also while this process was stopped: the end
// sends ParentEndedSignal, which wakes it, and the handler finds another parent. One per process.
class ParentWatch : public QObject {
    Q_OBJECT
public:
    explicit ParentWatch(QObject *parent = nullptr);

signals:
    void parentGone();

private:
    void check();

    qint64 m_parent = 0;
    bool m_gone = false;
};
