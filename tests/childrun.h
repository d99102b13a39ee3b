#pragma once

#include <QByteArray>
#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A child program run to its end: its exit code (-1 when it did not end in time, -2 when it
// crashed) and what it printed.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Runs the ffmpeg on PATH, quiet but for errors, which are shown when it fails.
inline bool ffmpeg(const QStringList &arguments)
{
    const Run r = run("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    if (r.exitCode != 0)
        qWarning().noquote() << arguments.join(' ') << "\n" << r.err;
    return r.exitCode == 0;
}
