#pragma once

#include <QIdentityProxyModel>

// The queue as the window shows it: a file the last batch could not convert carries a warning
// icon and a red name; its reason is in the tooltip the queue gives.
class MarkedFileList : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static const QColor &failedColour();
};
