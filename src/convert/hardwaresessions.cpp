/*
 * Counts card encoder sessions in use, one counter for all kinds, capped per kind.
 */
#include "hardwaresessions.h"

#include "platform/hardwareencoding.h"

bool HardwareSessions::take(const QString &hardware)
{
    if (m_inUse >= HardwareSessionCap(HardwareEncoder::fromText(hardware).kind))
        return false;
    ++m_inUse;
    return true;
}

void HardwareSessions::give()
{
    if (m_inUse > 0)
        --m_inUse;
}
