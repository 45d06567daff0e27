/*
 * Makes the C++ types available to QML as version 1.0 of one module. Registration applies to the
 * whole process and happens on the first prepareEngine call, whereas the import path belongs to an
 * engine and is added on each call.
 */
#include "QmlTypes.h"

#include "Command.h"
#include "Converters/ConverterFunctions.h"
#include "Controls/DataGridModel.h"
#include "Controls/NotificationHostModel.h"
#include "Controls/OverlayDialogHostModel.h"
#include "Controls/ThemeController.h"
#include "Controls/ToastHostModel.h"
#include "Converters/ViewLocator.h"
#include "ViewModels/MainViewModel.h"
#include "ViewModels/MenuViewModel.h"
#include "ViewModels/SplashViewModel.h"

#include <QQmlEngine>

namespace QmlTypes {
namespace {

constexpr const char *Uri = "TamSel";

void registerTypes()
{
    qmlRegisterType<NotificationHostModel>(Uri, 1, 0, "NotificationHostModel");
    qmlRegisterType<ToastHostModel>(Uri, 1, 0, "ToastHostModel");
    qmlRegisterType<DataGridModel>(Uri, 1, 0, "DataGridModel");
    qmlRegisterType<OverlayDialogHostModel>(Uri, 1, 0, "OverlayDialogHostModel");
    // The error text QML reports when a document tries to create one of these types. Registering
    // them still lets QML name them and use their properties and enums.
    const QString made = QStringLiteral("made in C++");
    qmlRegisterUncreatableType<Command>(Uri, 1, 0, "Command", made);
    qmlRegisterUncreatableType<MainViewModel>(Uri, 1, 0, "MainViewModel", made);
    qmlRegisterUncreatableType<MenuViewModel>(Uri, 1, 0, "MenuViewModel", made);
    qmlRegisterUncreatableType<MenuItemViewModel>(Uri, 1, 0, "MenuItemViewModel", made);
    qmlRegisterUncreatableType<SplashViewModel>(Uri, 1, 0, "SplashViewModel", made);
    qmlRegisterUncreatableType<NotificationCard>(Uri, 1, 0, "NotificationCard", made);
    qmlRegisterUncreatableType<ToastItem>(Uri, 1, 0, "ToastItem", made);
    qmlRegisterUncreatableType<OverlayDialog>(Uri, 1, 0, "OverlayDialog", made);
    // The factory runs when an engine first uses the singleton, and that engine owns the result
    // and deletes it. Two engines would therefore hold two separate themes, each with its own
    // variant. The singletons below follow the same rule.
    qmlRegisterSingletonType<ThemeController>(Uri, 1, 0, "Theme", [](QQmlEngine *, QJSEngine *) {
        return new ThemeController;
    });
    qmlRegisterSingletonType<ConverterFunctions>(
        Uri, 1, 0, "Converters", [](QQmlEngine *, QJSEngine *) { return new ConverterFunctions; });
    qmlRegisterSingletonType<ViewLocator>(Uri, 1, 0, "ViewLocator",
                                          [](QQmlEngine *, QJSEngine *) { return new ViewLocator; });
}

} // namespace

void prepareEngine(QQmlEngine &engine)
{
    // The comma expression turns the void call into a value for a static, whose initialiser runs
    // once even if several threads arrive together.
    static const bool registered = (registerTypes(), true);
    Q_UNUSED(registered);
    // The module sits at qrc:/TamSel (resource prefix "/").
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace QmlTypes
