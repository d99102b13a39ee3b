/*
 * Keeps one entry per queue row, in queue order, and turns batch events into compact JSON lines.
 * Each event looks up its row and acts only when the entry is in the state that event follows,
 * moving it from Queued to Converting to Done. queued() comes first, then stageStarted and
 * progress for each stage, then finished; stopped() closes whatever is still open. An empty
 * QByteArray means the event was ignored or brought nothing new.
 */
#include "jsonprogress.h"

#include <QJsonDocument>

#include <cmath>

JsonProgress::JsonProgress(const QList<QueueRow> &rows)
{
    for (const QueueRow &row : rows)
        m_entries.append(Entry{row.id, row.path});
}

QList<QByteArray> JsonProgress::queued() const
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        lines << line(i, QStringLiteral("queued"));
    return lines;
}

QByteArray JsonProgress::stageStarted(quint64 row, int stage, std::optional<qint64> secondsLeft)
{
    // Stage one takes a queued file; a later stage continues the one under way.
    const qsizetype index = find(row, stage == 1 ? State::Queued : State::Converting);
    // An unknown row, a stage one for a row already under way, or a later stage for a row not
    // under way gives no line.
    if (index < 0)
        return {};
    Entry &entry = m_entries[index];
    entry.state = State::Converting;
    entry.stage = stage;
    // Reset because the start line already reports 0, so progress() stays quiet until this stage
    // reaches 1%.
    entry.percent = 0;
    QJsonObject fields{{"stage", stage}, {"percent", 0}};
    if (secondsLeft)
        fields.insert("secondsLeft", *secondsLeft);
    return line(index, QStringLiteral("converting"), fields);
}

QByteArray JsonProgress::progress(quint64 row, double percent, std::optional<qint64> secondsLeft)
{
    const qsizetype index = find(row, State::Converting);
    // A NaN or infinite percentage is dropped before it can be clamped.
    if (index < 0 || !std::isfinite(percent))
        return {};
    Entry &entry = m_entries[index];
    // Clamped to 0..100 and floored: 42.1 and 42.9 both give 42, so only the first prints; 150
    // gives 100.
    const int whole = int(std::floor(qBound(0.0, percent, 100.0)));
    if (whole == entry.percent)
        return {};
    entry.percent = whole;
    QJsonObject fields{{"stage", entry.stage}, {"percent", whole}};
    if (secondsLeft)
        fields.insert("secondsLeft", *secondsLeft);
    return line(index, QStringLiteral("converting"), fields);
}

QByteArray JsonProgress::finished(quint64 row, bool converted, const QString &outputPath,
                                  const QString &reason)
{
    const qsizetype index = find(row, State::Converting);
    if (index < 0)
        return {};
    // Done either way, so stopped() leaves this file out and a second finished event for the row
    // prints nothing.
    m_entries[index].state = State::Done;
    if (converted) {
        // What a tool could not take along (a subtitle, a cover, a track), one note a line.
        QJsonObject fields{{"output", outputPath}};
        if (!reason.isEmpty())
            fields.insert("note", reason);
        return line(index, QStringLiteral("converted"), fields);
    }
    // A failed line always carries "reason", even an empty one.
    return line(index, QStringLiteral("failed"), {{"reason", reason}});
}

QList<QByteArray> JsonProgress::stopped()
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].state == State::Done)
            continue;
        m_entries[i].state = State::Done;
        lines << line(i, QStringLiteral("stopped"));
    }
    return lines;
}

qsizetype JsonProgress::find(quint64 row, State state) const
{
    // The first entry with the id decides: when it is in another state the search gives -1 rather
    // than looking further.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == row)
            return m_entries[i].state == state ? i : -1;
    return -1;
}

QByteArray JsonProgress::line(qsizetype index, const QString &state, QJsonObject fields) const
{
    fields.insert("file", m_entries[index].path);
    // Counted from 1: the third entry prints index 3.
    fields.insert("index", index + 1);
    fields.insert("total", m_entries.size());
    fields.insert("state", state);
    // Compact output is a single line with no newline; the writer adds it.
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}
