#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

// How an overlay dialog is shown in the main window's overlay layer.
struct DialogOptions {
    QString title;
    bool showCloseButton = false;
    bool closeOnClickOutside = false;
    bool draggable = true;
    bool resizable = false;
};

// The main window's overlay layer. `ShowDialog` shows the view that the view locator finds for
// `viewModel` (which implements the dialog context: a `RequestClose(QVariant)` signal) modally,
// and completes with the result the view model asked to close with (an invalid QVariant when it
// closed without one). The host takes ownership of the view model and deletes it after closing.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual QCoro::Task<QVariant> ShowDialog(QObject *viewModel, DialogOptions options) = 0;
};
