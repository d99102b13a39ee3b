#include "dryrun.h"

#include "convert/commandbuilder.h"
#include "convert/outputnaming.h"
#include "settings/appoptions.h"
#include "settings/batchoptions.h"
#include "settings/setupfile.h"

#include <QFileInfo>
#include <QSet>

int RunDryRun(const CommandLineRequest &request, const Layout &layout, QTextStream &out)
{
    ConversionSettings settings = StartupSettings(layout);
    request.applyTo(settings);
    QTextStream err(stderr);
    for (const QString &note : request.unusedOptionNotes(settings))
        err << "velkarin: " << note << '\n';
    settings.outputFolder = WithTrailingSeparator(settings.outputFolder, layout.separator);

    // Names the batch would give: existing files and earlier outputs are taken.
    QSet<QString> claimed;
    const PathTaken isTaken = [&claimed](const QString &path) {
        return claimed.contains(path) || QFileInfo::exists(path);
    };
    const BatchOptions batch = LoadBatchOptions(layout);
    const bool onePass = request.onePass || batch.onePass;
    settings.naming = request.naming.value_or(batch.naming);
    for (const QString &input : request.files) {
        const QTime now = QTime::currentTime();
        if (onePass) {
            const EncoderCommand only = BuildOnePassCommand(settings, input, now, layout, isTaken);
            out << only.toText() << '\n';
            claimed.insert(only.outputPath);
            continue;
        }
        const EncoderCommand one = BuildStageOneCommand(settings, input, now, layout, isTaken);
        out << one.toText() << '\n';
        const EncoderCommand two = BuildStageTwoCommand(settings, input, now, layout, isTaken);
        if (!two.isEmpty()) {
            out << two.toText() << '\n';
            claimed.insert(two.outputPath);
        } else {
            claimed.insert(one.outputPath);
        }
    }
    out.flush();
    return 0;
}
