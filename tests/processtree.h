#pragma once

// The processes below a process, read from /proc: their states and the processor time they used.

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>

namespace processtree {

struct Stat {
    qint64 pid = 0;
    qint64 parent = 0;
    char state = 0; // R running, S sleeping, T stopped, Z zombie, ...
    qint64 cpuTicks = 0; // user + system
};

inline bool readStat(qint64 pid, Stat &stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qsizetype end = text.lastIndexOf(')'); // the name may hold spaces and parentheses
    if (end < 0)
        return false;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    if (fields.size() < 13)
        return false;
    stat.pid = pid;
    stat.state = fields[0].at(0);
    stat.parent = fields[1].toLongLong();
    stat.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong();
    return true;
}

// Every living process below root (not root itself), zombies left out.
inline QList<Stat> descendants(qint64 root)
{
    QMap<qint64, Stat> all;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        Stat stat;
        if (number && readStat(pid, stat) && stat.state != 'Z')
            all.insert(pid, stat);
    }
    QList<Stat> found;
    for (const Stat &stat : std::as_const(all)) {
        for (qint64 up = stat.parent; up > 1; up = all.value(up).parent) {
            if (up == root) {
                found << stat;
                break;
            }
            if (!all.contains(up))
                break;
        }
    }
    return found;
}

inline QString states(const QList<Stat> &processes)
{
    QString text;
    for (const Stat &stat : processes)
        text += QStringLiteral("%1:%2 ").arg(stat.pid).arg(QLatin1Char(stat.state));
    return text;
}

inline bool allStopped(const QList<Stat> &processes)
{
    for (const Stat &stat : processes)
        if (stat.state != 'T')
            return false;
    return !processes.isEmpty();
}

inline qint64 cpuTicks(const QList<Stat> &processes)
{
    qint64 ticks = 0;
    for (const Stat &stat : processes) {
        Stat now;
        if (readStat(stat.pid, now))
            ticks += now.cpuTicks;
    }
    return ticks;
}

} // namespace processtree
