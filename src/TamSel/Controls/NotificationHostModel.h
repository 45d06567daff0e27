#pragma once

#include "NotificationManager.h"

#include <QList>
#include <QObject>

// One in-app notification card.
class NotificationCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    // "Information", "Success", "Warning" or "Error".
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(int expirationMs MEMBER expirationMs CONSTANT)

public:
    using QObject::QObject;
    QString kindName() const;

    QString title;
    QString content;
    NoticeKind kind = NoticeKind::Information;
    int expirationMs = NotificationManager::DefaultExpirationMs;
};

// The C++ side of the window's notification host: the cards on show, newest last. A card closes
// when its time is up or its close button is pressed; a card beyond the limit pushes out the
// oldest.
class NotificationHostModel : public QObject, public NotificationManager {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(int maxItems READ maxItems WRITE setMaxItems NOTIFY maxItemsChanged)

public:
    static constexpr int DefaultMaxItems = 3;

    explicit NotificationHostModel(QObject *parent = nullptr);

    void Show(const QString &title, const QString &content, NoticeKind kind,
              int expirationMs = DefaultExpirationMs) override;
    Q_INVOKABLE void close(QObject *card);

    QList<QObject *> cards() const { return m_cards; }
    int maxItems() const { return m_maxItems; }
    void setMaxItems(int maxItems);

Q_SIGNALS:
    void cardsChanged();
    void maxItemsChanged();

private:
    void trim();

    QList<QObject *> m_cards;
    int m_maxItems = DefaultMaxItems;
};

QString noticeKindName(NoticeKind kind);
