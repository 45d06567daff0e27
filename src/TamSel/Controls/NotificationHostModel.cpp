/*
 * Keeps the notification cards on show, oldest first. Show appends a card, starts its timer and
 * lets trim drop the oldest beyond the limit, while close removes a single card. Either way a card
 * leaves the list first and is deleted later through the event loop.
 */
#include "NotificationHostModel.h"

#include <QTimer>

QString noticeKindName(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Information:
        return QStringLiteral("Information");
    case NoticeKind::Success:
        return QStringLiteral("Success");
    case NoticeKind::Warning:
        return QStringLiteral("Warning");
    case NoticeKind::Error:
        return QStringLiteral("Error");
    }
    return {};
}

QString NotificationCard::kindName() const
{
    return noticeKindName(kind);
}

NotificationHostModel::NotificationHostModel(QObject *parent) : QObject(parent) {}

void NotificationHostModel::Show(const QString &title, const QString &content, NoticeKind kind,
                                 int expirationMs)
{
    auto *card = new NotificationCard(this);
    card->title = title;
    card->content = content;
    card->kind = kind;
    card->expirationMs = expirationMs;
    m_cards.append(card);
    // The card is the timer's context, so deleting it early cancels the call. Zero or less means
    // no timer.
    if (expirationMs > 0)
        QTimer::singleShot(expirationMs, card, [this, card] { close(card); });
    trim();
    Q_EMIT cardsChanged();
}

void NotificationHostModel::close(QObject *card)
{
    // A card that was already trimmed or closed is not listed, so a repeated close does nothing.
    if (!m_cards.removeOne(card))
        return;
    card->deleteLater();
    Q_EMIT cardsChanged();
}

void NotificationHostModel::setMaxItems(int maxItems)
{
    if (maxItems == m_maxItems || maxItems < 1)
        return;
    m_maxItems = maxItems;
    Q_EMIT maxItemsChanged();
    trim();
    Q_EMIT cardsChanged();
}

void NotificationHostModel::trim()
{
    while (m_cards.size() > m_maxItems)
        m_cards.takeFirst()->deleteLater();
}
