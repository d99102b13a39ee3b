#pragma once

#include "convert/command.h"

#include <QObject>
#include <QProcess>

#include <memory>

class QTimer;

// Runs one console command as a child process and hands its output back as it arrives. Nothing
// here waits: ExecuteCommand starts the child and returns, the rest follows from the event loop.
class DOSOutputs : public QObject
{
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

    QString Outputs() const; // concatenation of this run's chunks (emptied at start)
    bool isRunning() const;
    int exitCode() const; // of the last finished run
    bool crashed() const; // the last run ended by a signal/crash

    QString EncoderProcessName() const; // for display only; decides nothing
    void setEncoderProcessName(const QString &name);

    void Stop(); // terminate, then kill after a grace period (~3 s); async

signals:
    void ReceiveOutputs(const QString &CommandOutputs); // chunks of <= 1024 characters, in order
    void CommandOver(int exitCode, bool crashed);       // after exit AND all output delivered
    void Failed(const QString &message);                // "Command Line empty" /
                                                        // "File or command not found"

private:
    void readWaiting();
    void deliverPending();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);

    struct Decoder;

    QProcess *m_process;
    QTimer *m_killTimer;
    std::unique_ptr<Decoder> m_decoder;
    Command m_command;
    QString m_outputs;
    qsizetype m_delivered = 0; // how much of m_outputs has been handed on
    QString m_encoderName;
    bool m_running = false;
    int m_exitCode = 0;
    bool m_crashed = false;
};
