#include "dryrun.h"

#include "app/batchfiles.h"
#include "app/terminaltext.h"
#include "convert/batchengine.h"
#include "convert/commandbuilder.h"
#include "convert/conversionjob.h"
#include "convert/destinationfit.h"
#include "platform/adaptercontract.h"
#include "platform/partialname.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {

// An adapter plans its run in a moment; one that does not answer in this time is reported.
constexpr int PlanTimeoutMs = 60000;

// The line the stage's adapter prints before its FFmpeg run, asked of the adapter itself with the
// environment a batch gives it; or the adapter's reason why it would not run.
QString plannedRun(const EncoderCommand &command, const QMap<QString, QString> &environment)
{
    QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        system.insert(it.key(), it.value());
    system.insert(QLatin1String(PlanOnlyVariable), QStringLiteral("1"));
    QProcess adapter;
    adapter.setProcessEnvironment(system);
    adapter.start(command.program, command.arguments);
    const QString tool = QFileInfo(command.program).baseName();
    if (!adapter.waitForFinished(PlanTimeoutMs)) {
        adapter.kill();
        adapter.waitForFinished();
        return tool + QStringLiteral(": ") + adapter.errorString();
    }
    const QString out = QString::fromLocal8Bit(adapter.readAllStandardOutput()).trimmed();
    if (adapter.exitStatus() == QProcess::NormalExit && adapter.exitCode() == 0 && !out.isEmpty())
        return out;
    return QString::fromLocal8Bit(adapter.readAllStandardError()).trimmed();
}

} // namespace

int RunDryRun(const BatchSetup &setup, const CommandLineRequest &request, QTextStream &out,
              QTextStream &err)
{
    const Layout &layout = setup.layout;
    const ConversionSettings settings = setup.batchSettings();
    const bool onePass = setup.options.onePass;

    const BatchFiles files = BatchFiles::Of(request.files, layout.separator);
    for (const QString &message : files.messages)
        err << "velkarin: " << message << '\n';
    if (files.paths.isEmpty()) {
        err.flush();
        return 2; // as a command line naming no file
    }
    const QMap<QString, QString> batchEnvironment
        = BatchToolEnvironment(setup.jobCount(int(files.paths.size())));

    // Names the batch would give: existing files and earlier outputs are taken.
    QSet<QString> claimed;
    const PathTaken isTaken = [&claimed](const QString &path) {
        return claimed.contains(path) || QFileInfo::exists(path);
    };
    QList<FailedFile> failures;
    for (qsizetype i = 0; i < files.paths.size(); ++i) {
        const QString &input = files.paths.at(i);
        ConversionSettings fileSettings = settings;
        if (!files.subfolders.at(i).isEmpty())
            fileSettings.outputFolder += files.subfolders.at(i) + layout.separator;
        const QTime now = QTime::currentTime();
        QList<EncoderCommand> stages;
        if (onePass) {
            stages << BuildOnePassCommand(fileSettings, input, now, layout, isTaken);
        } else {
            stages << BuildStageOneCommand(fileSettings, input, now, layout, isTaken);
            if (EncoderCommand two
                = BuildStageTwoCommand(fileSettings, input, now, layout, isTaken);
                !two.isEmpty())
                stages << two;
        }
        // The batch's first tool finds the file missing and fails it, in its words.
        if (const QString problem = InputFileProblem(input); !problem.isEmpty()) {
            const QString tool = QFileInfo(stages.constFirst().program).baseName();
            failures << FailedFile{TerminalText(input),
                                   TerminalText(tool + QStringLiteral(": ") + problem)};
            continue;
        }
        for (qsizetype stage = 0; stage < stages.size(); ++stage) {
            const EncoderCommand &command = stages.at(stage);
            out << command.toText() << '\n';
            // The adapter's own runs for a size limit or a loudness, as comments under its command.
            if (stage == 0)
                for (const QString &pass : DestinationFitPasses(settings))
                    out << "#   " << pass << '\n';
            if (!request.showFfmpeg)
                continue;
            // The partial file the program would hand down, made in a batch by this process.
            const QString partial
                = PartialPathFor(command.outputPath, QCoreApplication::applicationPid());
            out << plannedRun(command,
                              StageEnvironment(batchEnvironment, partial, int(stage) + 1,
                                               int(stages.size()), input))
                << '\n';
        }
        claimed.insert(stages.constLast().outputPath);
    }
    out.flush();
    if (failures.isEmpty())
        return 0;
    err << FailureReport(failures) << '\n';
    err.flush();
    return 1;
}
