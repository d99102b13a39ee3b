/*
 * Low-level reading and writing of the settings files. ReadSettingsFile returns the bytes of a
 * bounded regular file, KeyValueLines splits key=value files, readField and ReadRecords parse
 * comma-separated quoted records, QuotedField writes such records, and WriteSettingsFile replaces
 * a file through QSaveFile.
 */
#include "recordfields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QChar Quote = QLatin1Char('"');

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one field at pos; returns false at the end of the text.
bool readField(const QString &text, qsizetype &pos, RecordField &field)
{
    const qsizetype size = text.size();
    while (pos < size && (text[pos] == QLatin1Char(' ') || isLineEnd(text[pos])))
        ++pos;
    // At the end of the text, field is left untouched, which is how ReadRecords repeats the last
    // field read.
    if (pos >= size)
        return false;
    field = RecordField();
    if (text[pos] == Quote) {
        ++pos;
        for (;;) {
            const qsizetype close = text.indexOf(Quote, pos);
            if (close < 0) {
                field.text += QStringView(text).mid(pos);
                field.whole = false;
                pos = size;
                break;
            }
            field.text += QStringView(text).mid(pos, close - pos);
            pos = close + 1;
            // A quote right after the closing one is a doubled quote: one quote is kept and the
            // scan goes on, so "a""b" reads as a"b.
            if (pos < size && text[pos] == Quote) {
                field.text += Quote;
                ++pos;
                continue;
            }
            break;
        }
        // Anything between the closing quote and the delimiter is passed over.
        while (pos < size && text[pos] != QLatin1Char(',') && !isLineEnd(text[pos])) {
            // Example: "a"b, reads as text a with whole false, since b stands between the closing
            // quote and the comma.
            if (text[pos] != QLatin1Char(' '))
                field.whole = false;
            ++pos;
        }
    } else {
        qsizetype end = pos;
        while (end < size && text[end] != QLatin1Char(',') && !isLineEnd(text[end]))
            ++end;
        field.text = text.mid(pos, end - pos).trimmed();
        pos = end;
    }
    // A CR LF pair counts as one delimiter; a comma or a lone line end counts as one character.
    if (pos < size && text[pos] == QLatin1Char('\r') && pos + 1 < size
        && text[pos + 1] == QLatin1Char('\n'))
        pos += 2;
    else if (pos < size)
        ++pos;
    return true;
}

} // namespace

QList<RecordField> ReadRecords(const QString &text, int count)
{
    QList<RecordField> fields;
    // last lives across iterations: when readField finds nothing it keeps its previous value. So
    // "5\r\n" read with count 3 gives three fields of 5, and an empty text gives three empty ones.
    RecordField last;
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        readField(text, pos, last);
        fields << last;
    }
    return fields;
}

QStringList ReadRecordFields(const QString &text, int count)
{
    QStringList texts;
    for (const RecordField &field : ReadRecords(text, count))
        texts << field.text;
    return texts;
}

QString QuotedField(const QString &value)
{
    QString doubled = value;
    doubled.replace(Quote, QStringLiteral("\"\""));
    return Quote + doubled + Quote;
}

std::optional<QByteArray> ReadSettingsFile(const QString &path)
{
#ifdef Q_OS_UNIX
    // Opened without waiting and checked on the open descriptor, so nothing can be swapped in
    // between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat status;
    bool fits = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= MaxSettingsFileBytes;
    if (fits) {
        // One byte more than allowed tells a file that grew since the check.
        bytes.resize(MaxSettingsFileBytes + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t count = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            // A read interrupted by a signal is retried. Any other error sets fits to false, and a
            // zero count is the end of the file.
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                fits = count == 0;
                break;
            }
            got += count;
        }
        bytes.truncate(got);
        // Example: a file that grew to 70000 bytes after fstat fills all 65537 bytes and leaves
        // the loop with fits true. got is then over the limit, so the file counts as none.
        fits = fits && got <= MaxSettingsFileBytes;
    }
    ::close(fd);
    if (!fits)
        return std::nullopt;
    return bytes;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxSettingsFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(MaxSettingsFileBytes + 1);
    if (bytes.size() > MaxSettingsFileBytes)
        return std::nullopt;
    return bytes;
#endif
}

SaveResult WriteSettingsFile(const QString &path, const QByteArray &bytes)
{
    // A folder that cannot be made shows as the file that cannot be opened in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {file.errorString()};
    // On any failure the uncommitted QSaveFile discards its temporary file when it goes out of
    // scope, so the old file stays.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {file.errorString()};
    return {};
}

QList<std::pair<QByteArray, QByteArray>> KeyValueLines(const QByteArray &bytes)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (const QByteArray &raw : bytes.split('\n')) {
        // Trimming also drops the CR of CR LF lines. The split is at the first '=', so a value may
        // itself hold '=', and " JOBS = 4" gives jobs and 4.
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0)
            pairs.append({line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed()});
    }
    return pairs;
}
