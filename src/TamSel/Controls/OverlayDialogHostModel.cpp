#include "OverlayDialogHostModel.h"

#include "Log.h"
#include "Converters/ViewLocator.h"

#include <QCoroSignal>
#include <QPointer>

OverlayDialogHostModel::OverlayDialogHostModel(QObject *parent) : QObject(parent) {}

OverlayDialogHostModel::~OverlayDialogHostModel()
{
    // Dialogs still open when the window goes end without a result.
    const QList<QObject *> open = m_dialogs;
    for (QObject *dialog : open)
        static_cast<OverlayDialog *>(dialog)->finish(QVariant());
}

QCoro::Task<QVariant> OverlayDialogHostModel::ShowDialog(QObject *viewModel, DialogOptions options)
{
    if (!viewModel)
        co_return QVariant();
    if (viewModel->metaObject()->indexOfSignal("RequestClose(QVariant)") < 0) {
        Log::error(QStringLiteral("%1 cannot be shown as a dialog: it has no RequestClose")
                       .arg(QString::fromLatin1(viewModel->metaObject()->className())));
        delete viewModel;
        co_return QVariant();
    }

    // Not a child of the host: a dialog that the host's end closes must outlive the host until
    // its awaiting flow has resumed.
    auto *dialog = new OverlayDialog;
    dialog->viewModel = viewModel;
    dialog->view = ViewLocator::viewFor(viewModel);
    dialog->options = std::move(options);
    viewModel->setParent(dialog);
    connect(viewModel, SIGNAL(RequestClose(QVariant)), dialog, SLOT(finish(QVariant)));
    m_dialogs.append(dialog);
    Q_EMIT dialogsChanged();

    QPointer<OverlayDialogHostModel> self(this);
    QPointer<OverlayDialog> guard(dialog);
    const QVariant result = co_await qCoro(dialog, &OverlayDialog::finished);
    // The host (and with it the dialog) may have gone meanwhile.
    if (self && m_dialogs.removeOne(dialog))
        Q_EMIT dialogsChanged();
    // The view may still be closing: let it go before its view model does.
    if (guard)
        guard->deleteLater();
    co_return result;
}
