#include "AttachmentListModel.h"

void AttachmentListModel::append(FeedbackAttachment attachment)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_items.append(std::move(attachment));
    endInsertRows();
    Q_EMIT countChanged();
}

bool AttachmentListModel::remove(const FeedbackAttachment &attachment)
{
    const qsizetype row = m_items.indexOf(attachment);
    if (row < 0)
        return false;
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

void AttachmentListModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
    Q_EMIT countChanged();
}

int AttachmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AttachmentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FeedbackAttachment &item = m_items.at(index.row());
    switch (role) {
    case FilePathRole:
        return item.FilePath;
    case Qt::DisplayRole:
    case FileNameRole:
        return item.FileName;
    case FileSizeRole:
        return item.FileSize;
    case PreviewRole:
        return item.Preview;
    case AttachmentRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> AttachmentListModel::roleNames() const
{
    return {{FilePathRole, "FilePath"},
            {FileNameRole, "FileName"},
            {FileSizeRole, "FileSize"},
            {PreviewRole, "Preview"},
            {AttachmentRole, "attachment"}};
}
