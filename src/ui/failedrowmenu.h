#pragma once

#include <QObject>

class QAbstractItemView;
class QPoint;

// The queue's context menu on a file the last batch could not convert: "Open log" shows that
// row's log in the desktop's viewer. The row itself holds the failure and its log.
class FailedRowMenu : public QObject {
    Q_OBJECT

public:
    explicit FailedRowMenu(QAbstractItemView &list);

private:
    void showMenu(const QPoint &position);

    QAbstractItemView &m_list;
};
