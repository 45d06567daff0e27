#include "RecentLog.h"

#include "Log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace RecentLog {
namespace {

QString newestLogFile(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw std::runtime_error("Could not find a part of the path '" + folder.toStdString() + "'.");
    // The name filter ignores case on some systems; the daily files begin with "app-" exactly.
    QFileInfoList files = dir.entryInfoList({QStringLiteral("app-*.log")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    files.removeIf([](const QFileInfo &file) { return !file.fileName().startsWith(QLatin1String("app-")); });
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    return files.isEmpty() ? QString() : files.first().filePath();
}

QString decode(const QByteArray &bytes)
{
    // UTF-8 unless a byte-order mark names another Unicode encoding; a mark is not text.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

} // namespace

QString lastLines(const QString &text, int maxLines)
{
    qsizetype end = text.size();
    for (int found = 0; found < maxLines; ++found) {
        if (end <= 0)
            return text;
        const qsizetype feed = text.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (feed < 0)
            return text;
        end = feed;
    }
    return text.mid(end + 1);
}

QString readExcerpt(const QString &folder)
{
    try {
        const QString path = newestLogFile(folder);
        if (path.isEmpty())
            return QStringLiteral("No log files found");
        if (!QFileInfo::exists(path))
            return QStringLiteral("No log data available");
        // Read-only and shared: the logger goes on appending to the file meanwhile.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        return lastLines(decode(bytes));
    } catch (...) {
        Log::error("Failed to read log data", std::current_exception());
        return QStringLiteral("Error reading log data: ") + Log::describe(std::current_exception());
    }
}

QCoro::Task<QString> readExcerptAsync(QString folder)
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, folder] {
        promise->addResult(readExcerpt(folder));
        promise->finish();
    });
    co_return co_await future;
}

} // namespace RecentLog
