#pragma once

#include "process/command.h"

#include <QMap>
#include <QObject>
#include <QProcess>

#include <memory>

class QTimer;

// Runs one console command as a child process and hands its output back as it arrives. Nothing
// here waits: ExecuteCommand starts the child and returns, the rest follows from the event loop.
class DOSOutputs : public QObject {
    Q_OBJECT

public:
    explicit DOSOutputs(QObject *parent = nullptr);
    ~DOSOutputs() override; // never leaves its child running

    Command CommandLine() const;
    void setCommandLine(const Command &DOSCommand);

    // Starts the stored command; a non-empty argument first replaces the stored command (also
    // for later runs). Returns true when the child started; on false, Failed() was emitted and no
    // CommandOver follows; the instance stays idle and reusable.
    bool ExecuteCommand(const Command &CommandLine = {});

    // The last OutputsTailCharacters of this run's chunks (emptied at start): enough for the
    // tool's last lines, however much it prints. All of it goes out through ReceiveOutputs.
    QString Outputs() const;
    static constexpr qsizetype OutputsTailCharacters = 32 * 1024;
    bool isRunning() const;
    int exitCode() const; // of the last finished run
    bool crashed() const; // the last run ended by a signal/crash
    // The process id of the current or last run's child, kept after it ended (0 before any
    // start), so the owner can clean up after a child it had to kill.
    qint64 lastProcessId() const;

    // The child's environment: the caller's, with these names set or replaced (an empty map
    // gives the caller's unchanged).
    void setEnvironmentOverrides(const QMap<QString, QString> &overrides);

    QString EncoderProcessName() const; // for display only; decides nothing
    void setEncoderProcessName(const QString &name);

    // Terminate, then kill after StopGraceMs; async. The grace outlasts the adapters' own bound
    // on FFmpeg after their quit request (2 s), so an adapter normally cleans up before a kill.
    void Stop();
    static constexpr int StopGraceMs = 4000;

    // Suspends every process of the run (the tool and whatever it started) where it stands, and
    // lets them go on. A run started while paused is suspended as soon as it has started.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

signals:
    void ReceiveOutputs(const QString &CommandOutputs); // chunks of <= 1024 characters, in order
    void CommandOver(int exitCode, bool crashed); // after exit AND all output delivered
    void Failed(const QString &message); // "Command Line empty" /
                                         // "File or command not found"

private:
    void readWaiting();
    void deliverPending();
    void keepTail(QStringView text);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void suspendRun(bool suspend);

    struct Decoder;

    QProcess *m_process;
    QTimer *m_killTimer;
    std::unique_ptr<Decoder> m_decoder;
    Command m_command;
    QString m_pending; // decoded, not yet handed on
    qsizetype m_delivered = 0; // how much of m_pending has been handed on
    QString m_tail; // the end of the run's output, up to twice the tail's size
    qint64 m_lastProcessId = 0;
    QString m_encoderName;
    bool m_running = false;
    bool m_paused = false;
    int m_exitCode = 0;
    bool m_crashed = false;
};
