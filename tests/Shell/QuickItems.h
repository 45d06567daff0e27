#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

#include <functional>

// Finding items of a loaded QML scene by objectName, in tree order.
namespace QuickItems {

inline QList<QQuickItem *> findAll(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == objectName)
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

inline QQuickItem *findOne(QQuickItem *root, const QString &objectName)
{
    const QList<QQuickItem *> all = findAll(root, objectName);
    return all.isEmpty() ? nullptr : all.first();
}

} // namespace QuickItems
