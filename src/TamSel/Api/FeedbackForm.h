#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QHttpMultiPart;

// The multipart form of a feedback report: the part "data" with the report's JSON, then one
// part "files" per attachment that exists, in the given order. Attachments are streamed from
// disk while the form is sent; the form owns the opened files.
namespace FeedbackForm {

// Throws when an existing attachment cannot be opened for reading; a missing one is left out
// with a "File not found: " warning.
std::unique_ptr<QHttpMultiPart> build(const QByteArray &dataJson, const std::optional<QStringList> &filePaths);

// The disposition of a file part: the plain name (MIME-encoded when it is not plain ASCII)
// and the RFC 5987 extended name.
QByteArray fileDisposition(const QString &fieldName, const QString &fileName);

} // namespace FeedbackForm
