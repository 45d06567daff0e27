#pragma once

#include "ViewModels/AttachmentPicker.h"

// The feedback page's file picker: the platform's open dialog (the native one where there is
// one), over the application's top-level window.
class FileDialogAttachmentPicker final : public AttachmentPicker {
public:
    Availability availability() const override;
    QCoro::Task<QList<PickedFile>> pickFiles(QString title, QList<Filter> filters) override;
    QCoro::Task<std::optional<qint64>> fileSize(PickedFile file) override;
};
