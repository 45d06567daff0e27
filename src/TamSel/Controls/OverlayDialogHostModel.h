#pragma once

#include "DialogHost.h"

#include <QList>
#include <QObject>
#include <QUrl>

// One open overlay dialog: its view model, the view the view locator found for it, and how it
// is shown.
class OverlayDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *viewModel MEMBER viewModel CONSTANT)
    Q_PROPERTY(QUrl view MEMBER view CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showCloseButton READ showCloseButton CONSTANT)
    Q_PROPERTY(bool closeOnClickOutside READ closeOnClickOutside CONSTANT)
    Q_PROPERTY(bool draggable READ draggable CONSTANT)

public:
    using QObject::QObject;
    QString title() const { return options.title; }
    bool showCloseButton() const { return options.showCloseButton; }
    bool closeOnClickOutside() const { return options.closeOnClickOutside; }
    bool draggable() const { return options.draggable; }

    QObject *viewModel = nullptr;
    QUrl view;
    DialogOptions options;

Q_SIGNALS:
    void finished(const QVariant &result);

public Q_SLOTS:
    // Connected to the view model's RequestClose.
    void finish(const QVariant &result) { Q_EMIT finished(result); }
};

// The C++ side of a window's overlay dialog host: the dialogs open now, oldest first. The window
// is modal while any is open.
class OverlayDialogHostModel : public QObject, public DialogHost {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> dialogs READ dialogs NOTIFY dialogsChanged)
    Q_PROPERTY(bool isModal READ isModal NOTIFY dialogsChanged)

public:
    explicit OverlayDialogHostModel(QObject *parent = nullptr);
    ~OverlayDialogHostModel() override;

    QCoro::Task<QVariant> ShowDialog(QObject *viewModel, DialogOptions options) override;

    QList<QObject *> dialogs() const { return m_dialogs; }
    bool isModal() const { return !m_dialogs.isEmpty(); }

Q_SIGNALS:
    void dialogsChanged();

private:
    QList<QObject *> m_dialogs;
};
