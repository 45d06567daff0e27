/*
 * Keeps the toasts on show, oldest first: Show adds one, a timer closes it after ExpirationMs, and
 * the oldest give way beyond MaxItems.
 */
#include "ToastHostModel.h"

#include "NotificationHostModel.h"

#include <QTimer>

QString ToastItem::kindName() const
{
    return noticeKindName(kind);
}

ToastHostModel::ToastHostModel(QObject *parent) : QObject(parent) {}

void ToastHostModel::Show(const QString &text, NoticeKind kind, bool light)
{
    auto *toast = new ToastItem(this);
    toast->text = text;
    toast->kind = kind;
    toast->light = light;
    m_toasts.append(toast);
    // With the toast as context, the pending call disappears if the toast is deleted first.
    QTimer::singleShot(ExpirationMs, toast, [this, toast] { close(toast); });
    while (m_toasts.size() > MaxItems)
        m_toasts.takeFirst()->deleteLater();
    Q_EMIT toastsChanged();
}

void ToastHostModel::close(QObject *toast)
{
    // Only a toast still listed is deleted and announced.
    if (!m_toasts.removeOne(toast))
        return;
    toast->deleteLater();
    Q_EMIT toastsChanged();
}
