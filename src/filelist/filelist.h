#pragma once

#include "filelist/queuerow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The queue of input files, shown as the two-column list: the full path and a format text.
// The head (row 0) is the file the batch converts next or now. This one model is the only copy
// of the queue, so the view and the batch can never disagree.
class FileList : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(bool hintVisible READ hintVisible WRITE setHintVisible NOTIFY hintVisibleChanged)

public:
    // The reason a file could not be converted, for its row's mark; empty when it did not fail.
    static constexpr int FailureRole = Qt::UserRole + 1;
    // The log of that failure; empty when there is none.
    static constexpr int LogRole = Qt::UserRole + 2;

    explicit FileList(QObject *parent = nullptr);

    void AddPath(const QString &path);
    // With reasons, the rows come back marked as failed (a file the last batch could not
    // convert); the mark goes with the row. With subfolders, each file's output goes to that
    // folder below the output folder (a file found in a folder tree keeps its place in it).
    void AddPaths(const QStringList &paths, const QStringList &failureReasons = {},
                  const QStringList &subfolders = {});
    // Rows that were queued before (a batch's failed files): they keep their ids.
    void AddRows(const QList<QueueRow> &rows);
    int Count() const { return int(m_rows.size()); }
    QString HeadPath() const { return PathAt(0); }
    QString PathAt(int row) const { return RowAt(row).path; }
    // Where below the output folder the row's output goes; empty for the folder itself.
    QString SubfolderAt(int row) const { return RowAt(row).subfolder; }
    QueueRow RowAt(int row) const { return m_rows.value(row); }
    // The place of the row with that id; -1 when it is not queued.
    int IndexOf(quint64 id) const;
    QStringList Paths() const;
    void RemoveHead();
    // Removes the given row (the view's current row; -1 removes nothing), then shows the hint
    // when the list is empty.
    void RemoveSelected(int row);
    void RemoveAll();

    // Hides the hint when the list has a row, shows it otherwise.
    void UpdateHint() { setHintVisible(m_rows.isEmpty()); }
    bool hintVisible() const { return m_hintVisible; }
    void setHintVisible(bool visible);

    // The last three characters of the trimmed path, upper case: clip.rmvb gives MVB.
    static QString FormatText(const QString &path);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void hintVisibleChanged(bool visible);

private:
    QueueRow newRow(const QString &path, const QString &failure, const QString &subfolder);

    QList<QueueRow> m_rows;
    quint64 m_lastId = 0;
    bool m_hintVisible = true;
};
