#pragma once

#include <QString>

// The graphics card's encoder sessions a batch holds at once: a file that starts while every one
// is taken is encoded in software, so that the other jobs keep the processors busy.
class HardwareSessions {
public:
    // True when a session of the kind ("vaapi:/dev/dri/renderD128" as settings hold it) was free
    // and is now the caller's.
    bool take(const QString &hardware);
    void give();
    int inUse() const { return m_inUse; }

private:
    int m_inUse = 0;
};
