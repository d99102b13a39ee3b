#include "jsonprogress.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

JsonProgress::JsonProgress(const QList<QueueRow> &rows)
{
    for (const QueueRow &row : rows)
        m_entries.append(Entry{row.id, row.path});
}

void JsonProgress::setBatch(double fraction, std::optional<qint64> secondsLeft)
{
    if (std::isfinite(fraction))
        m_batchFraction = std::max(m_batchFraction, qBound(0.0, fraction, 1.0));
    m_secondsLeft = secondsLeft;
}

QList<QByteArray> JsonProgress::queued() const
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        lines << line(i, QStringLiteral("queued"));
    return lines;
}

QByteArray JsonProgress::stageStarted(quint64 row, int stage)
{
    // Stage one takes a queued file; a later stage continues the one under way.
    const qsizetype index = find(row, stage == 1 ? State::Queued : State::Converting);
    if (index < 0 || stage <= m_entries[index].stage)
        return {};
    Entry &entry = m_entries[index];
    entry.state = State::Converting;
    entry.stage = stage;
    entry.percent = 0;
    return line(index, QStringLiteral("converting"), {{"stage", stage}, {"percent", 0}});
}

QByteArray JsonProgress::progress(quint64 row, double percent)
{
    const qsizetype index = find(row, State::Converting);
    if (index < 0 || !std::isfinite(percent))
        return {};
    Entry &entry = m_entries[index];
    // A run started again (to take along what a first look at the source missed) starts from
    // nothing; the stage has come as far as it had before only once it passes that.
    const int whole = int(std::floor(qBound(0.0, percent, 100.0)));
    if (whole <= entry.percent)
        return {};
    entry.percent = whole;
    return line(index, QStringLiteral("converting"), {{"stage", entry.stage}, {"percent", whole}});
}

QByteArray JsonProgress::finished(quint64 row, bool converted, const QString &outputPath,
                                  const QString &reason, const QString &logPath,
                                  const OutputFacts &facts)
{
    const qsizetype index = find(row, State::Converting);
    if (index < 0)
        return {};
    Entry &entry = m_entries[index];
    if (converted) {
        entry.state = State::Converted;
        // What a tool could not take along (a subtitle, a cover, a track), one note a line.
        QJsonObject fields{{"output", outputPath}};
        if (!reason.isEmpty())
            fields.insert("note", reason);
        addFacts(fields, facts);
        return line(index, QStringLiteral("converted"), fields);
    }
    entry.state = State::Failed;
    entry.reason = reason;
    entry.logPath = logPath;
    QJsonObject fields{{"reason", reason}};
    if (!logPath.isEmpty())
        fields.insert("log", logPath);
    return line(index, QStringLiteral("failed"), fields);
}

// The encoder that made the video (and the card's that failed first) and the measured quality.
void JsonProgress::addFacts(QJsonObject &fields, const OutputFacts &facts)
{
    if (!facts.encoder.isEmpty())
        fields.insert("encoder", facts.encoder);
    if (!facts.failedEncoder.isEmpty())
        fields.insert("failedEncoder", facts.failedEncoder);
    if (facts.quality) {
        fields.insert("ssim", facts.quality->ssim);
        fields.insert("psnr", facts.quality->psnr);
    }
}

QList<QByteArray> JsonProgress::stopped()
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].state != State::Queued && m_entries[i].state != State::Converting)
            continue;
        m_entries[i].state = State::Stopped;
        lines << line(i, QStringLiteral("stopped"));
    }
    return lines;
}

QByteArray JsonProgress::summary(qint64 elapsedMs) const
{
    int converted = 0;
    int stopped = 0;
    QJsonArray failed;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        converted += entry.state == State::Converted ? 1 : 0;
        stopped += entry.state == State::Stopped ? 1 : 0;
        if (entry.state != State::Failed)
            continue;
        QJsonObject failure{{"file", entry.path}, {"index", i + 1}, {"reason", entry.reason}};
        if (!entry.logPath.isEmpty())
            failure.insert("log", entry.logPath);
        failed.append(failure);
    }
    QJsonObject fields{{"state", "summary"},
                       {"total", m_entries.size()},
                       {"converted", converted},
                       {"failed", failed},
                       {"elapsedSeconds", std::round(elapsedMs / 100.0) / 10}};
    if (stopped > 0)
        fields.insert("stopped", stopped);
    fields.insert("batchFraction", std::round(m_batchFraction * 1000) / 1000);
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

qsizetype JsonProgress::find(quint64 row, State state) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == row)
            return m_entries[i].state == state ? i : -1;
    return -1;
}

void JsonProgress::addBatch(QJsonObject &fields) const
{
    // Three decimals: a file of a thousand, and short enough for every line.
    fields.insert("batchFraction", std::round(m_batchFraction * 1000) / 1000);
    if (m_secondsLeft)
        fields.insert("secondsLeft", *m_secondsLeft);
}

QByteArray JsonProgress::line(qsizetype index, const QString &state, QJsonObject fields) const
{
    fields.insert("file", m_entries[index].path);
    fields.insert("index", index + 1);
    fields.insert("total", m_entries.size());
    fields.insert("state", state);
    addBatch(fields);
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}
