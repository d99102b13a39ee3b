// Folder search over a generated tree of 100,000 files in 5,000 folders, against
// `find DIR -iname '*.flv'`, while the event loop's lateness is watched.

#include "filelist/filesearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int TopFolders = 50;
constexpr int SubfoldersEach = 99; // 50 + 50 * 99 = 5,000 folders
constexpr int FilesPerFolder = 20; // 100,000 files

// Each folder gets 20 empty files with extensions cycling through five spellings, so three of
// every five (.flv, .FLV, .Flv) match a case-insensitive *.flv: 12 matches per folder, 60,000 in
// the whole tree.
void fillFolder(const QString &folder)
{
    QDir().mkpath(folder);
    static const char *const extensions[] = {".flv", ".FLV", ".avi", ".mp4", ".Flv"};
    for (int i = 0; i < FilesPerFolder; ++i) {
        QFile file(folder
                   + QStringLiteral("/clip%1%2").arg(i).arg(QLatin1String(extensions[i % 5])));
        // Opening for writing is what creates the empty file; the QFile closes it when it goes out
        // of scope.
        file.open(QIODevice::WriteOnly);
    }
}

// Returns the folder count, 50 * (1 + 99) = 5,000, which main multiplies by FilesPerFolder for the
// file total.
int makeTree(const QString &root)
{
    int folders = 0;
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = root + QStringLiteral("/top%1").arg(t);
        fillFolder(top);
        ++folders;
        for (int s = 0; s < SubfoldersEach; ++s) {
            fillFolder(top + QStringLiteral("/sub%1").arg(s));
            ++folders;
        }
    }
    return folders;
}

double timeFind(const QString &root, int *count)
{
    QProcess find;
    QElapsedTimer clock;
    clock.start();
    // Waits with no timeout; the match count is the number of newline-terminated lines find
    // prints, one per path.
    find.start(QStringLiteral("find"), {root, "-iname", "*.flv"});
    find.waitForFinished(-1);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *count = int(find.readAllStandardOutput().count('\n'));
    return ms;
}

// Runs one search on its worker while a 10 ms timer measures how late the event loop answers.
double timeSearch(const QString &root, int *count, double *maxLateMs)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer sinceTick;
    double worst = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        // Lateness is the time since the last tick minus the 10 ms interval, so a tick after 25 ms
        // counts as 15 ms late; an early tick gives a negative value, which is clamped to zero
        // afterwards.
        worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6 - 10.0);
        sinceTick.restart();
    });

    FileSearch search(root, QLatin1Char('/'));
    QObject::connect(&search, &FileSearch::finished, &loop, [&](const QStringList &paths) {
        *count = int(paths.size());
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    // Started just before the ticker so the first tick is measured from the moment the timer runs.
    sinceTick.start();
    ticker.start();
    search.start();
    loop.exec();
    *maxLateMs = std::max(0.0, worst);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    QElapsedTimer making;
    making.start();
    const int folders = makeTree(root);
    std::printf("tree: %d folders, %d files (made in %.0f ms)\n", folders, folders * FilesPerFolder,
                double(making.elapsed()));

    int findCount = 0;
    int searchCount = 0;
    // This run's time is thrown away; only the three timed rounds below count.
    timeFind(root, &findCount); // warm the directory cache for both
    // Times keep the best of three rounds, lateness the worst.
    double bestFind = 1e18, bestSearch = 1e18, worstLate = 0;
    for (int run = 0; run < 3; ++run) {
        bestFind = std::min(bestFind, timeFind(root, &findCount));
        double late = 0;
        bestSearch = std::min(bestSearch, timeSearch(root, &searchCount, &late));
        worstLate = std::max(worstLate, late);
    }
    std::printf("find -iname '*.flv': %.1f ms, %d files\n", bestFind, findCount);
    std::printf("FileSearch:          %.1f ms, %d files\n", bestSearch, searchCount);
    std::printf("ratio search/find:   %.2fx (goal <= 1.5x)\n", bestSearch / bestFind);
    std::printf("event loop max lateness during the search: %.1f ms (goal < 100 ms)\n", worstLate);
    // The exit status compares the counts from the last round only.
    return searchCount == findCount ? 0 : 1;
}
