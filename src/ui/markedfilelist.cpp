/*
 * A proxy that passes on every value of the source model, except the icon and text colour of the
 * first column for a row whose FailureRole text is not empty.
 */
#include "markedfilelist.h"

#include "filelist/filelist.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

const QColor &MarkedFileList::failedColour()
{
    static const QColor colour(0xc0, 0x39, 0x2b);
    return colour;
}

QVariant MarkedFileList::data(const QModelIndex &index, int role) const
{
    if (index.column() == 0 && (role == Qt::DecorationRole || role == Qt::ForegroundRole)
        && !QIdentityProxyModel::data(index, FileList::FailureRole).toString().isEmpty()) {
        if (role == Qt::ForegroundRole)
            return failedColour();
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    return QIdentityProxyModel::data(index, role);
}
