#include "app/batchcli.h"
#include "app/commandline.h"
#include "app/dryrun.h"
#include "app/singleinstance.h"
#include "platform/layout.h"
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
        const QString home = request.home.isEmpty() ? QCoreApplication::applicationDirPath()
                                                    : request.home;
        const Layout layout = Layout::native(QDir::toNativeSeparators(home));
        if (request.mode == CommandLineRequest::Mode::Batch)
            return RunBatchCommand(request, layout);
        QTextStream out(stdout);
        return RunDryRun(request, layout, out);
    }

    QApplication app(argc, argv);
    QString home = request.home.isEmpty() ? QCoreApplication::applicationDirPath() : request.home;
    home = QDir::toNativeSeparators(QDir::cleanPath(QDir(home).absolutePath()));
    // A second copy on the same program folder ends at once, silently.
    SingleInstance instance(home);
    if (!instance.tryLock())
        return 0;
    frmMain window(home);
    window.show();
    return app.exec();
}
