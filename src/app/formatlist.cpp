/*
 * Lists the formats and loaded profiles for --formats, and writes one profile to a file for
 * --export-profile.
 */
#include "formatlist.h"

#include "convert/outputformat.h"

#include <QCoreApplication>

namespace {

struct FormatList {
    Q_DECLARE_TR_FUNCTIONS(FormatList)
};

// One word for each OutputFormat, in the enum's order: entry i is printed beside the format cast
// from i.
const char *const formatWords[OutputFormatCount]
    = {"rmvb", "rm", "mpg", "avi", "mp4hd", "mov", "mp4phone", "3gp", "mp3"};

} // namespace

void ListFormats(const ProfileStore &store, const QString &language, QTextStream &out)
{
    for (int i = 0; i < OutputFormatCount; ++i)
        out << formatWords[i] << '\t' << FormatItemText(static_cast<OutputFormat>(i)) << '\n';
    // Called twice, built-in profiles first and then the user's, keeping the store's order within
    // each group.
    const auto list = [&](bool users) {
        for (const Profile &profile : store.profiles()) {
            if (store.isUsers(profile.id) != users)
                continue;
            out << profile.id << '\t' << profile.displayName(language);
            // The default step leads and the other steps follow in their listed order, the default
            // skipped: steps a, b, c with default b print "b a c".
            if (const QString step = profile.defaultStep(); !step.isEmpty()) {
                QStringList steps{step};
                for (const QualityStep &other : profile.video->steps)
                    if (other.name != step)
                        steps << other.name;
                out << '\t' << steps.join(QLatin1Char(' '));
            }
            out << '\n';
        }
    };
    list(false);
    list(true);
    out.flush();
}

int ExportProfileCommand(const ProfileStore &store, const QString &id, const QString &file,
                         QTextStream &err)
{
    const std::optional<Profile> profile = store.find(id);
    QString error = profile ? ExportProfile(*profile, file) : FormatList::tr("没有配置 %1").arg(id);
    if (!error.isEmpty()) {
        // The file prefix appears only when the profile was found, since only then did the error
        // come from writing the file.
        err << "velkarin: " << (profile ? file + QStringLiteral(": ") : QString()) << error << '\n';
        err.flush();
        return 1;
    }
    return 0;
}
