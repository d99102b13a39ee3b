#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second window on the same program folder from starting. The lock lives in the user's
// runtime folder, named after the program folder, and is released when this object goes.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programFolder);

    // True when this process now holds the program folder; false when another copy does.
    bool tryLock();

    static QString lockPathFor(const QString &programFolder);
    // Where the window holding the program folder takes files from a second start (HandOff).
    static QString socketPathFor(const QString &programFolder);

private:
    QLockFile m_lock;
};
