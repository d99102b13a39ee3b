#include "dosoutputs.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString CommandLineEmpty = QStringLiteral("Command Line empty");
const QString NotFound = QStringLiteral("File or command not found");
const QString AlreadyRunning = QStringLiteral("Command already running");

constexpr qsizetype ChunkSize = 1024;
constexpr int StopGraceMs = 3000;
constexpr int PipeBytes = 1 << 20;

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
struct DOSOutputs::Decoder : QStringDecoder
{
    Decoder() : QStringDecoder(QStringDecoder::System) {}
    bool holdsPartialCharacter() const { return state.remainingChars != 0; }
};

DOSOutputs::DOSOutputs(QObject *parent) :
    QObject(parent),
    m_process(new QProcess(this)),
    m_killTimer(new QTimer(this)),
    m_decoder(std::make_unique<Decoder>())
{
    // Windows: QProcess already starts a console tool from a GUI program without a window.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // Linux pipes hold 64 KiB: a chatty encoder would stop at every full pipe until this thread
    // gets round to reading. A larger pipe lets it write ahead; refused or not, the run goes on.
    m_process->setChildProcessModifier([] { ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PipeBytes); });
#endif
    m_killTimer->setSingleShot(true);
    m_killTimer->setInterval(StopGraceMs);

    connect(m_process, &QProcess::readyRead, this, &DOSOutputs::readWaiting);
    connect(m_process, &QProcess::finished, this, &DOSOutputs::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &DOSOutputs::onError);
    connect(m_killTimer, &QTimer::timeout, m_process, &QProcess::kill);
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

    m_outputs.clear();
    m_delivered = 0;
    m_decoder->resetState();
    m_running = true;
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(m_command.program, m_command.arguments);
    return true;
}

QString DOSOutputs::Outputs() const
{
    return m_outputs;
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
    m_killTimer->start();
}

void DOSOutputs::readWaiting()
{
    const QByteArray bytes = m_process->readAll();
    if (bytes.isEmpty())
        return;
    // Decoded straight onto the end of the run's output, then handed on from there.
    const qsizetype start = m_outputs.size();
    m_outputs.resize(start + m_decoder->requiredSpace(bytes.size()));
    QChar *end = m_decoder->appendToBuffer(m_outputs.data() + start, bytes);
    m_outputs.truncate(end - m_outputs.constData());
    deliverPending();
}

// Goes by m_delivered, not by a local position: should a handler let events run, a nested call
// carries on where this one stands, and nothing is handed on twice or out of order.
void DOSOutputs::deliverPending()
{
    while (m_delivered < m_outputs.size()) {
        qsizetype length = std::min(ChunkSize, m_outputs.size() - m_delivered);
        // A surrogate pair stays within one chunk.
        if (length == ChunkSize && m_outputs.at(m_delivered + length - 1).isHighSurrogate())
            --length;
        const QString chunk = m_outputs.mid(m_delivered, length);
        m_delivered += length;
        emit ReceiveOutputs(chunk);
    }
}

void DOSOutputs::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    readWaiting();
    if (m_decoder->holdsPartialCharacter()) {
        m_decoder->resetState();
        m_outputs += QChar::ReplacementCharacter;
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
