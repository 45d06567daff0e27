#pragma once

#include "Models/FeedbackAttachment.h"

#include <QAbstractListModel>
#include <QList>

// The feedback page's attachments in the order they were added: an observable list that is
// edited in place (appended to, removed from, cleared), never replaced.
class AttachmentListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FilePathRole = Qt::UserRole + 1, FileNameRole, FileSizeRole, PreviewRole, AttachmentRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<FeedbackAttachment> &items() const { return m_items; }

    void append(FeedbackAttachment attachment);
    // Removes the first entry equal to `attachment`; false when there is none.
    bool remove(const FeedbackAttachment &attachment);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<FeedbackAttachment> m_items;
};
