/*
 * Exposes a window's toasts to QML as a list of objects, read through the toasts property and read
 * again on toastsChanged. C++ adds a notice through Show, and QML can call close with one of the
 * listed objects.
 */
#pragma once

#include "ToastManager.h"

#include <QList>
#include <QObject>

// The properties are CONSTANT and have no change signal, so the fields must be filled in before
// QML sees the item.
class ToastItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(bool light MEMBER light CONSTANT)

public:
    using QObject::QObject;
    QString kindName() const;

    QString text;
    NoticeKind kind = NoticeKind::Information;
    bool light = false;
};

// The C++ side of a window's toast host: short notices that go after 3 s, at most 3 at once.
class ToastHostModel : public QObject, public ToastManager {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> toasts READ toasts NOTIFY toastsChanged)

public:
    static constexpr int ExpirationMs = 3000;
    static constexpr int MaxItems = 3;

    explicit ToastHostModel(QObject *parent = nullptr);

    void Show(const QString &text, NoticeKind kind, bool light = false) override;
    Q_INVOKABLE void close(QObject *toast);

    QList<QObject *> toasts() const { return m_toasts; }

Q_SIGNALS:
    void toastsChanged();

private:
    QList<QObject *> m_toasts;
};
