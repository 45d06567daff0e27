import QtQuick
import TamSel

// The application's one main window: the main view, the notification host, the theme's card
// colours, and hiding instead of closing.
TitleBarWindow {
    id: window
    required property var viewModel
    readonly property NotificationHostModel notificationManager: notifications.model
    // The one toast manager that every page of the window hands its view model.
    readonly property ToastHostModel toastManager: toasts.model

    // Looked up by the pages: window.themeResources["CardBackgroundBrush"].
    readonly property var themeResources: Theme.cardBrushes

    width: 640
    height: 530
    x: Screen.width > 0 ? Math.round((Screen.width - width) / 2) : 0
    y: Screen.height > 0 ? Math.round((Screen.height - height) / 2) : 0
    title: "岚锐泊川"
    rightContent: TitleBarRightContent {}

    onClosing: (close) => {
        close.accepted = false;
        window.hide();
    }

    MainView {
        objectName: "mainView"
        anchors.fill: parent
        viewModel: window.viewModel
    }

    // Above the overlay dialogs, as the notices of the window.
    NotificationHost {
        id: notifications
        parent: window.contentItem
        z: 300
        // Below the title bar, clear of its toggle and caption buttons.
        topInset: window.borderWidth + window.captionHeight
        model.maxItems: 3
    }

    ToastHost {
        id: toasts
        parent: window.contentItem
        z: 310
    }
}
