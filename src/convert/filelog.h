#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// One file's log: the command line of each stage, then what its tool printed. A tool can print
// without end, so each stage keeps only the first and the last part of its output, with a line
// saying how much was left out between them; what waits to be written is never more than twice
// the last part.
class FileLog {
public:
    static constexpr qint64 DefaultHeadBytes = 256 * 1024;
    static constexpr qint64 DefaultTailBytes = 256 * 1024;
    // The logs of all files together: the oldest go beyond this.
    static constexpr qint64 FolderBytes = 20 * 1024 * 1024;
    // Pruning looks at every log in the folder: a batch does it again only once its own logs
    // have grown by this much since it last did.
    static constexpr qint64 PruneEveryBytes = 1024 * 1024;

    void setLimits(qint64 headBytes, qint64 tailBytes);

    // Creates the log in folder (made when missing), named after the input file and the time,
    // with a number added should that name be taken. False, with errorString(), when it cannot.
    bool open(const QString &folder, const QString &inputPath, const QDateTime &when);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 size() const { return m_file.size(); }
    QString errorString() const { return m_error; }

    void beginStage(int stage, const QString &commandLine);
    void append(QStringView output);
    // Closes the stage with the line that says how its tool ended.
    void endStage(const QString &outcome);
    void close();

    // The log's file name for an input converted at a time, without the folder.
    static QString fileName(const QString &inputPath, const QDateTime &when);

private:
    void write(const QByteArray &bytes);
    void trimTail();
    void flushTail();

    QFile m_file;
    QString m_error;
    qint64 m_headLimit = DefaultHeadBytes;
    qint64 m_tailLimit = DefaultTailBytes;
    bool m_inStage = false;
    qint64 m_headWritten = 0; // of the current stage's output
    QByteArray m_tail; // output past the head, not yet written
    qint64 m_leftOut = 0; // bytes between the head and the tail, dropped
};

// Removes the oldest logs of folder (of fileName's form, not links) until the rest take no more
// than maxBytes. A folder that is not the user's own (see OwnFolderProblem) is left alone.
void PruneLogs(const QString &folder, qint64 maxBytes);
