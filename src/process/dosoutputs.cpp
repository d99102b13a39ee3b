#include "dosoutputs.h"

#include "platform/adaptercontract.h"
#include "platform/parentwatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString CommandLineEmpty = QStringLiteral("Command Line empty");
const QString NotFound = QStringLiteral("File or command not found");
const QString AlreadyRunning = QStringLiteral("Command already running");

constexpr qsizetype ChunkSize = 1024;
constexpr int PipeBytes = 1 << 20;
// Taken from the child in pieces, so what waits to be handed on stays small however fast it
// writes.
constexpr qint64 ReadBytes = 64 * 1024;

// QProcess on Unix reports a missing program only later, from the event loop; looking first lets
// the common failure be answered before ExecuteCommand returns.
bool looksStartable(const QString &program)
{
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

// One decoder for the whole run, so a character whose bytes straddle two reads decodes once.
// It also tells whether the child stopped in the middle of a character.
struct DOSOutputs::Decoder : QStringDecoder {
    Decoder()
        : QStringDecoder(QStringDecoder::System)
    {
    }
    bool holdsPartialCharacter() const { return state.remainingChars != 0; }
};

DOSOutputs::DOSOutputs(QObject *parent)
    : QObject(parent)
    , m_process(new QProcess(this))
    , m_killTimer(new QTimer(this))
    , m_decoder(std::make_unique<Decoder>())
{
    // Windows: QProcess already starts a console tool from a GUI program without a window.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    m_process->setChildProcessModifier([parent = ::getpid()] {
        // Linux pipes hold 64 KiB: a chatty encoder would stop at every full pipe until this
        // thread gets round to reading. A larger pipe lets it write ahead; refused or not, the run
        // goes on.
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PipeBytes);
        // A program killed outright must not leave its adapter running, paused or not: the
        // adapter is woken when the thread that started it ends (the runners live on the main
        // thread), finds its parent gone and stops. Should the program be gone already, the
        // adapter never starts.
        if (!EndWithParent(parent, ParentEndedSignal))
            ::_exit(127);
        // A group of its own: a pause reaches the tool and everything it starts at once, and the
        // terminal's job-control keys reach only the program, which passes them on.
        ::setpgid(0, 0);
    });
#endif
    m_killTimer->setSingleShot(true);
    m_killTimer->setInterval(StopGraceMs);

    connect(m_process, &QProcess::readyRead, this, &DOSOutputs::readWaiting);
    connect(m_process, &QProcess::finished, this, &DOSOutputs::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &DOSOutputs::onError);
    connect(m_killTimer, &QTimer::timeout, m_process, &QProcess::kill);
    connect(m_process, &QProcess::started, this, [this] {
        if (m_paused)
            suspendRun(true);
    });
}

DOSOutputs::~DOSOutputs()
{
    // The owner is going away: end the child without reporting anything to it.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

Command DOSOutputs::CommandLine() const
{
    return m_command;
}

void DOSOutputs::setCommandLine(const Command &DOSCommand)
{
    m_command = DOSCommand;
}

bool DOSOutputs::ExecuteCommand(const Command &CommandLine)
{
    if (m_running) {
        emit Failed(AlreadyRunning);
        return false;
    }
    if (!CommandLine.isEmpty())
        m_command = CommandLine;
    if (m_command.isEmpty()) {
        emit Failed(CommandLineEmpty);
        return false;
    }
    if (!looksStartable(m_command.program)) {
        emit Failed(NotFound);
        return false;
    }

    m_tail.clear();
    m_pending.clear();
    m_delivered = 0;
    m_decoder->resetState();
    m_running = true;
    // The adapter tells by this whether its parent is still the program (see ParentWatch).
    QProcessEnvironment environment = m_process->processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ParentVariable),
                       QString::number(QCoreApplication::applicationPid()));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(m_command.program, m_command.arguments);
    m_lastProcessId = m_process->processId();
    return true;
}

QString DOSOutputs::Outputs() const
{
    QStringView tail = QStringView(m_tail).right(OutputsTailCharacters);
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail = tail.mid(1); // never half a character
    return tail.toString();
}

bool DOSOutputs::isRunning() const
{
    return m_running;
}

int DOSOutputs::exitCode() const
{
    return m_exitCode;
}

bool DOSOutputs::crashed() const
{
    return m_crashed;
}

void DOSOutputs::setEnvironmentOverrides(const QMap<QString, QString> &overrides)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        environment.insert(it.key(), it.value());
    m_process->setProcessEnvironment(environment);
}

qint64 DOSOutputs::lastProcessId() const
{
    return m_lastProcessId;
}

QString DOSOutputs::EncoderProcessName() const
{
    return m_encoderName;
}

void DOSOutputs::setEncoderProcessName(const QString &name)
{
    m_encoderName = name;
}

void DOSOutputs::Stop()
{
    if (!m_running || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    // A suspended tool acts on its stop request only once it runs again.
    if (m_paused)
        suspendRun(false);
    m_paused = false;
    m_killTimer->start();
}

void DOSOutputs::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    if (m_running && m_process->state() == QProcess::Running)
        suspendRun(true);
}

void DOSOutputs::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_running && m_process->state() != QProcess::NotRunning)
        suspendRun(false);
}

// The tool leads its own process group (see the constructor), so the signal reaches FFmpeg too.
void DOSOutputs::suspendRun(bool suspend)
{
#ifdef Q_OS_LINUX
    const qint64 pid = m_process->processId();
    if (pid > 0)
        ::kill(-pid_t(pid), suspend ? SIGSTOP : SIGCONT);
#else
    // Windows would suspend the job object's processes here.
    Q_UNUSED(suspend);
#endif
}

void DOSOutputs::readWaiting()
{
    for (;;) {
        const QByteArray bytes = m_process->read(ReadBytes);
        if (bytes.isEmpty())
            return;
        // Decoded straight onto the end of what waits, then handed on from there.
        const qsizetype start = m_pending.size();
        m_pending.resize(start + m_decoder->requiredSpace(bytes.size()));
        QChar *end = m_decoder->appendToBuffer(m_pending.data() + start, bytes);
        m_pending.truncate(end - m_pending.constData());
        keepTail(QStringView(m_pending).mid(start));
        deliverPending();
    }
}

// Goes by m_delivered, not by a local position: should a handler let events run, a nested call
// carries on where this one stands, and nothing is handed on twice or out of order.
void DOSOutputs::deliverPending()
{
    while (m_delivered < m_pending.size()) {
        qsizetype length = std::min(ChunkSize, m_pending.size() - m_delivered);
        // A surrogate pair stays within one chunk.
        if (length == ChunkSize && m_pending.at(m_delivered + length - 1).isHighSurrogate())
            --length;
        const QString chunk = m_pending.mid(m_delivered, length);
        m_delivered += length;
        emit ReceiveOutputs(chunk);
    }
    // All handed on (by this call or a nested one): nothing of it is kept but the tail. The
    // buffer keeps its capacity for the next read.
    m_pending.truncate(0);
    m_delivered = 0;
}

// Trimmed only when twice the tail's size, so keeping it costs little per character.
void DOSOutputs::keepTail(QStringView text)
{
    m_tail += text;
    if (m_tail.size() > 2 * OutputsTailCharacters)
        m_tail.remove(0, m_tail.size() - OutputsTailCharacters);
}

void DOSOutputs::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    readWaiting();
    if (m_decoder->holdsPartialCharacter()) {
        m_decoder->resetState();
        m_pending += QChar::ReplacementCharacter;
        keepTail(QStringView(m_pending).right(1));
        deliverPending();
    }
    m_killTimer->stop();
    m_running = false;
    m_exitCode = exitCode;
    m_crashed = status == QProcess::CrashExit;
    // Last statement: a handler may start the next run on this very instance.
    emit CommandOver(m_exitCode, m_crashed);
}

void DOSOutputs::onError(QProcess::ProcessError error)
{
    // A crash is reported by finished(); only a start that failed ends the run here.
    if (error != QProcess::FailedToStart || !m_running)
        return;
    m_killTimer->stop();
    m_running = false;
    emit Failed(NotFound);
}
