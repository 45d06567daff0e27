#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// One file attached on the feedback page, filled by that page. `FilePath` is what the upload
// receives. `Preview` is the picture an attachment card shows: for an image file its own
// address (a view scales it down), empty for other files, so this layer needs no image type.
struct FeedbackAttachment {
    Q_GADGET
    Q_PROPERTY(QString FilePath MEMBER FilePath)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(qint64 FileSize MEMBER FileSize)
    Q_PROPERTY(QUrl Preview MEMBER Preview)

public:
    QString FilePath;
    QString FileName;
    qint64 FileSize = 0; // 0 when the file could not be read
    QUrl Preview;

    bool operator==(const FeedbackAttachment &) const = default;
};

Q_DECLARE_METATYPE(FeedbackAttachment)
