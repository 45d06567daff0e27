import QtQuick
import TamSel

// Shows a view model through the view locator: a new view every time `viewModel` changes (never
// a reused one), with the view model as the view's `viewModel`; "Not Found: …" for a view model
// without a view, and nothing for no view model.
Item {
    id: host
    property var viewModel: null
    readonly property Item view: loader.item
    // The view model the current view was made for. A view model given in the declaration can
    // announce itself through both handlers below; it must still get one view only.
    property var shownViewModel: undefined

    onViewModelChanged: show()
    Component.onCompleted: show()

    function show() {
        if (shownViewModel === viewModel)
            return;
        shownViewModel = viewModel;
        loader.setSource("");
        const url = ViewLocator.viewFor(viewModel);
        if (url.toString() !== "")
            loader.setSource(url, { viewModel: viewModel });
    }

    Loader {
        id: loader
        anchors.fill: parent
    }

    Text {
        objectName: "viewNotFound"
        visible: host.viewModel !== null && host.viewModel !== undefined && loader.item === null
        text: ViewLocator.notFoundText(host.viewModel)
        textFormat: Text.PlainText
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
