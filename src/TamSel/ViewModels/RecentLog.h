#pragma once

#include <QCoroTask>
#include <QString>

// The tail of the newest application log file, sent along with a feedback report.
namespace RecentLog {

constexpr int MaxLines = 1000;

// The excerpt from the log files directly in `folder` ("app-*.log", the newest by last write):
// its last `MaxLines` lines, or one of the fixed texts "No log files found", "No log data
// available" and "Error reading log data: " with the failure's message. Never throws; a read
// failure is logged. The file is read while the logger keeps it open for writing.
QString readExcerpt(const QString &folder);

// The same, read on a pool thread so the UI thread is not held up by a large file.
QCoro::Task<QString> readExcerptAsync(QString folder);

// The text after the `maxLines`-th line feed counted from the end, or the whole text when it
// has no more than `maxLines` pieces; carriage returns stay where they are.
QString lastLines(const QString &text, int maxLines = MaxLines);

} // namespace RecentLog
