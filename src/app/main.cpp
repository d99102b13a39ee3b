#include "app/batchcli.h"
#include "app/commandline.h"
#include "app/dryrun.h"
#include "platform/layout.h"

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
    return 0;
}
