#pragma once

#include <QObject>

// Makes the view models of the two sign-in dialogs that the main view model opens. Each is a
// dialog context (it raises `RequestClose(QVariant)`); the dialog host shows the view the view
// locator finds for it. Nothing is returned until the dialog exists, and the sign-in flow
// then ends after the network check.
namespace DialogFactory {

QObject *createLoginDialog();
QObject *createPasswordChangeDialog();

} // namespace DialogFactory
