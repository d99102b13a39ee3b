#pragma once

#include <QString>

#ifndef Q_OS_UNIX
#include <QLockFile>
#endif

// Keeps a second window on the same program folder from starting. The lock is the kernel's
// advisory lock on an open lock file (in the user's runtime folder, named after the program
// folder): it goes with the process however that ends, and no process number can go stale or
// be taken over. Released when this object goes.
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    enum class Lock {
        Taken, // this process now holds the program folder
        Held, // another process holds it
        Failed, // the lock file cannot be opened (errorString says why)
    };
    Lock tryLock();
    QString errorString() const { return m_error; }

    static QString lockPathFor(const QString &runtimeFolder, const QString &programFolder);
    // Where the window holding the program folder takes files from a second start (HandOff).
    static QString socketPathFor(const QString &runtimeFolder, const QString &programFolder);

private:
    QString m_path;
    QString m_error;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    // Windows keeps the lock file open without sharing, so this lock, too, ends with the process.
    QLockFile m_lock;
#endif
};
