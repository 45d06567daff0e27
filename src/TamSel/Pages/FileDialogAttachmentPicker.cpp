#include "FileDialogAttachmentPicker.h"

#include "ApplicationExtensions.h"
#include "Controls/WindowPalette.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

#include <memory>

AttachmentPicker::Availability FileDialogAttachmentPicker::availability() const
{
    if (!ApplicationExtensions::GetTopLevel(QCoreApplication::instance()))
        return Availability::NoWindow;
    // File dialogs need the widget application object.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) ? Availability::Available
                                                                      : Availability::NoPicker;
}

QCoro::Task<QList<AttachmentPicker::PickedFile>> FileDialogAttachmentPicker::pickFiles(QString title, QList<Filter> filters)
{
    QStringList nameFilters;
    for (const Filter &filter : filters)
        nameFilters << filter.name + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');

    auto dialog = std::make_unique<QFileDialog>(nullptr, title);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->winId();
    if (QWindow *topLevel = ApplicationExtensions::GetTopLevel(QCoreApplication::instance())) {
        dialog->windowHandle()->setTransientParent(topLevel);
        // In the window's theme, also when the theme toggle overrides the system's.
        dialog->setPalette(WindowPalette::of(topLevel));
    }
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);

    QList<PickedFile> picked;
    if (result != QDialog::Accepted)
        co_return picked;
    for (const QString &path : dialog->selectedFiles())
        picked.append({.localPath = QFileInfo(path).filePath(), .name = QFileInfo(path).fileName()});
    co_return picked;
}

QCoro::Task<std::optional<qint64>> FileDialogAttachmentPicker::fileSize(PickedFile file)
{
    const QFileInfo info(file.localPath);
    if (!info.exists())
        co_return std::nullopt;
    co_return info.size();
}
