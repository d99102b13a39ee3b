/*
 * Prints each input's encoder commands in turn, one-pass or stage one then stage two, and claims
 * each file's final output path, so later inputs choose their names as if earlier outputs already
 * existed.
 */
#include "dryrun.h"

#include "convert/commandbuilder.h"

#include <QFileInfo>
#include <QSet>

int RunDryRun(const BatchSetup &setup, const QStringList &files, QTextStream &out)
{
    const Layout &layout = setup.layout;
    const ConversionSettings settings = setup.batchSettings();

    // Names the batch would give: existing files and earlier outputs are taken.
    QSet<QString> claimed;
    const PathTaken isTaken = [&claimed](const QString &path) {
        return claimed.contains(path) || QFileInfo::exists(path);
    };
    const bool onePass = setup.options.onePass;
    for (const QString &input : files) {
        // Each file's commands get the clock time of its own turn.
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
        // With no stage two, the stage-one output is the file's final output, so that path is
        // claimed instead.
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
