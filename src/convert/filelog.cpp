#include "filelog.h"

#include "platform/layout.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The largest length up to n that does not end inside a UTF-8 sequence.
qsizetype characterBoundary(const QByteArray &bytes, qsizetype n)
{
    while (n > 0 && n < bytes.size() && isContinuationByte(bytes.at(n)))
        --n;
    return n;
}

} // namespace

void FileLog::setLimits(qint64 headBytes, qint64 tailBytes)
{
    m_headLimit = qMax<qint64>(0, headBytes);
    m_tailLimit = qMax<qint64>(1, tailBytes);
}

QString FileLog::fileName(const QString &inputPath, const QDateTime &when)
{
    return QFileInfo(inputPath).fileName() + QLatin1Char('_')
        + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".log");
}

bool FileLog::open(const QString &folder, const QString &inputPath, const QDateTime &when)
{
    close();
    m_error.clear();
    // Only a folder of the user's own: through a link or someone else's folder the log would
    // land, or replace a file, where that someone chose.
    if (const QString problem = MakeOwnFolder(folder); !problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    const QString name = fileName(inputPath, when);
    const QString stem = name.chopped(4);
    // Two files of one name in one second, or two runs at once, each get their own log.
    for (int number = 1; number < 1000; ++number) {
        const QString candidate = number == 1 ? name : stem + QStringLiteral("-%1.log").arg(number);
        m_file.setFileName(QDir(folder).filePath(candidate));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!m_file.exists())
            break;
    }
    m_error = m_file.errorString();
    m_file.setFileName(QString());
    return false;
}

void FileLog::write(const QByteArray &bytes)
{
    if (m_file.isOpen())
        m_file.write(bytes);
}

void FileLog::beginStage(int stage, const QString &commandLine)
{
    if (m_inStage)
        endStage(QString());
    m_inStage = true;
    m_headWritten = 0;
    m_leftOut = 0;
    m_tail.clear();
    write(QStringLiteral("== stage %1 ==\n%2\n").arg(stage).arg(commandLine).toUtf8());
}

void FileLog::append(QStringView output)
{
    if (!m_file.isOpen())
        return;
    QByteArray bytes = output.toUtf8();
    if (m_headWritten < m_headLimit) {
        const qint64 room = m_headLimit - m_headWritten;
        if (bytes.size() <= room) {
            write(bytes);
            m_headWritten += bytes.size();
            return;
        }
        const qsizetype cut = characterBoundary(bytes, room);
        write(bytes.left(cut));
        m_headWritten = m_headLimit;
        bytes.remove(0, cut);
    }
    m_tail += bytes;
    // Trimmed only when twice the tail has gathered, so that most chunks cost no move.
    if (m_tail.size() > 2 * m_tailLimit)
        trimTail();
}

void FileLog::trimTail()
{
    if (m_tail.size() <= m_tailLimit)
        return;
    qsizetype drop = m_tail.size() - m_tailLimit;
    while (drop < m_tail.size() && isContinuationByte(m_tail.at(drop)))
        ++drop;
    m_leftOut += drop;
    m_tail.remove(0, drop);
}

void FileLog::flushTail()
{
    trimTail();
    if (m_leftOut > 0)
        write(QStringLiteral("\n[... %1 bytes of output left out ...]\n").arg(m_leftOut).toUtf8());
    write(m_tail);
    m_tail.clear();
    m_leftOut = 0;
}

void FileLog::endStage(const QString &outcome)
{
    if (!m_inStage)
        return;
    m_inStage = false;
    flushTail();
    if (!outcome.isEmpty())
        write(QStringLiteral("\n== %1 ==\n").arg(outcome).toUtf8());
}

void FileLog::close()
{
    endStage(QString());
    if (m_file.isOpen())
        m_file.close();
}

void PruneLogs(const QString &folder, qint64 maxBytes)
{
    // One look at each log: the batch prunes after every file, and the folder may hold many.
    struct Log {
        qint64 modified;
        qint64 size;
        QString path;
    };
    // Its own folder only (a link in its place leads to someone else's logs), and there only the
    // logs it names itself, never through a link.
    if (!OwnFolderProblem(folder).isEmpty())
        return;
    static const QRegularExpression ownName(QStringLiteral(R"(^.+_\d{8}-\d{6}(-\d+)?\.log$)"));
    std::vector<Log> logs;
    QDirIterator found(folder, {QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks);
    while (found.hasNext()) {
        found.next();
        const QFileInfo info = found.fileInfo();
        if (!ownName.match(info.fileName()).hasMatch())
            continue;
        logs.push_back({info.lastModified().toMSecsSinceEpoch(), info.size(), info.filePath()});
    }
    std::sort(logs.begin(), logs.end(),
              [](const Log &a, const Log &b) { return a.modified > b.modified; });
    qint64 kept = 0;
    for (const Log &log : logs) {
        kept += log.size;
        if (kept > maxBytes)
            QFile::remove(log.path);
    }
}
