#include "app/batchcli.h"
#include "app/commandline.h"
#include "app/dryrun.h"
#include "app/programlayout.h"
#include "app/singleinstance.h"
#include "platform/layout.h"
#include "platform/stopsignals.h"
#include "platform/workfolder.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentsAfterProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    const CommandLineRequest request = ParseCommandLine(argumentsAfterProgram(argc, argv));
    if (request.mode == CommandLineRequest::Mode::UsageError) {
        QTextStream err(stderr);
        err << "velkarin: " << request.error << '\n' << UsageText();
        return 2;
    }

    if (request.mode == CommandLineRequest::Mode::DryRun
        || request.mode == CommandLineRequest::Mode::Batch) {
        QCoreApplication app(argc, argv);
        const QString executableFolder = QCoreApplication::applicationDirPath();
        if (request.mode == CommandLineRequest::Mode::Batch)
            return RunBatchCommand(request, executableFolder);
        // Each batch makes a work folder of its own; the listing names it by its pattern.
        const Layout layout = ProgramLayout(request.home, executableFolder,
                                            UserWorkRoot() + QStringLiteral("/velkarin-XXXXXX"));
        QTextStream out(stdout);
        return RunDryRun(request, layout, out);
    }

    QApplication app(argc, argv);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // A second copy on the same program folder ends at once, silently.
    SingleInstance instance(ProgramFolder(request.home, executableFolder));
    if (!instance.tryLock())
        return 0;
    // A signal ends the window as a system close does: the encoder stopped, nothing saved.
    IgnoreBrokenPipes();
    StopSignals stopSignals;
    int signalStatus = 0;
    frmMain window(request.home, executableFolder);
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window,
                     [&window, &signalStatus](int signalNumber) {
                         signalStatus = 128 + signalNumber;
                         window.close();
                     });
    window.show();
    const int status = app.exec();
    return signalStatus != 0 ? signalStatus : status;
}
