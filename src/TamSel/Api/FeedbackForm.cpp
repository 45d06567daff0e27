#include "FeedbackForm.h"

#include "Log.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QUuid>

#include <stdexcept>

namespace FeedbackForm {
namespace {

bool isPlainToken(const QByteArray &text)
{
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || QByteArray("!#$&+-.^_`|~").contains(c)))
            return false;
    return !text.isEmpty();
}

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray quoted(const QByteArray &text)
{
    QByteArray out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray plainFileName(const QString &fileName)
{
    if (!isPrintableAscii(fileName))
        return quoted("=?utf-8?B?" + fileName.toUtf8().toBase64() + "?=");
    const QByteArray ascii = fileName.toLatin1();
    return isPlainToken(ascii) ? ascii : quoted(ascii);
}

} // namespace

QByteArray fileDisposition(const QString &fieldName, const QString &fileName)
{
    // RFC 5987 attr-char: letters, digits and "!#$&+-.^_`|~" stay; every other byte is escaped.
    const QByteArray extended = fileName.toUtf8().toPercentEncoding("!#$&+^`|~");
    return "form-data; name=\"" + fieldName.toUtf8() + "\"; filename=" + plainFileName(fileName)
           + "; filename*=utf-8''" + extended;
}

std::unique_ptr<QHttpMultiPart> build(const QByteArray &dataJson, const std::optional<QStringList> &filePaths)
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    form->setBoundary(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1());

    QHttpPart data;
    data.setRawHeader("Content-Type", "application/json; charset=utf-8");
    data.setRawHeader("Content-Disposition", "form-data; name=\"data\"");
    data.setBody(dataJson);
    form->append(data);

    for (const QString &path : filePaths.value_or(QStringList())) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            Log::warning(QStringLiteral("File not found: ") + path);
            continue;
        }
        auto *file = new QFile(path, form.get());
        if (!file->open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read the attachment " + path.toStdString() + ": "
                                     + file->errorString().toStdString());
        QHttpPart part;
        part.setRawHeader("Content-Type", "image/jpeg");
        part.setRawHeader("Content-Disposition", fileDisposition(QStringLiteral("files"), info.fileName()));
        part.setBodyDevice(file);
        form->append(part);
    }
    return form;
}

} // namespace FeedbackForm
