#include "parentwatch.h"

#include "platform/adaptercontract.h"
#include "platform/signalpipe.h"

#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#endif

bool EndWithParent(qint64 parent, int signalNumber)
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, signalNumber);
    // The parent may have ended before the request: nothing would be sent then.
    return ::getppid() == pid_t(parent);
#else
    // Windows would put the child in a job object that closes with the program.
    Q_UNUSED(parent);
    Q_UNUSED(signalNumber);
    return true;
#endif
}

ParentWatch::ParentWatch(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    bool named = false;
    m_parent = qEnvironmentVariableIntValue(ParentVariable, &named);
    if (!named || m_parent <= 0)
        m_parent = ::getppid();
    // It names this process's parent only: what this process starts must not inherit it.
    qunsetenv(ParentVariable);
    auto *pipe = new SignalPipe({ParentEndedSignal}, this);
    connect(pipe, &SignalPipe::received, this, &ParentWatch::check);
    // Continuing after a pause sends the same signal; the parent tells the two apart.
    if (!EndWithParent(m_parent, ParentEndedSignal))
        QTimer::singleShot(0, this, &ParentWatch::check); // once the caller is connected
#endif
}

void ParentWatch::check()
{
#ifdef Q_OS_LINUX
    if (m_gone || ::getppid() == pid_t(m_parent))
        return;
    m_gone = true;
    emit parentGone();
#endif
}
