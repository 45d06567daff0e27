#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The window's multi-file open dialog as the feedback page uses it. The view side provides the
// real one; tests hand their own.
class AttachmentPicker {
public:
    struct Filter {
        QString name;
        QStringList patterns;   // "*.png"
        QStringList mimeTypes;  // for platforms that filter by type
        QStringList appleTypes; // uniform type identifiers
    };
    struct PickedFile {
        QString localPath;
        QString name; // the last component of the path
    };
    enum class Availability { NoWindow, NoPicker, Available };

    virtual ~AttachmentPicker() = default;
    // Whether there is a top-level window, and whether it offers a file picker.
    virtual Availability availability() const = 0;
    // The files chosen, in the dialog's order; empty when the user cancels.
    virtual QCoro::Task<QList<PickedFile>> pickFiles(QString title, QList<Filter> filters) = 0;
    // The picked file's size in bytes, or nothing when it is not reported.
    virtual QCoro::Task<std::optional<qint64>> fileSize(PickedFile file) = 0;
};
