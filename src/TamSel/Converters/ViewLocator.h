#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Finds the view of a page or dialog view model, by the view model's exact type (a derived type
// does not match). A view is a QML file of the TamSel module with a `viewModel` property that
// receives the view model; a new view is made every time the content slot asks.
class ViewLocator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The view's address, or an empty address when the type has no view (or there is no
    // view model).
    Q_INVOKABLE static QUrl viewFor(const QObject *viewModel);
    // "Not Found: " and the type's short name without "ViewModel"; empty for no view model.
    Q_INVOKABLE static QString notFoundText(const QObject *viewModel);
    // The view file's path inside the module for a view-model class name ("" when unknown).
    static QString viewPath(const QString &className);
};
