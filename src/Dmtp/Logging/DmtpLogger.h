#pragma once

#include <QMutex>
#include <QString>

#include <memory>

namespace Dmtp {

enum class LogLevel { Debug, Info, Warning, Error };

// `text` with its control characters (line breaks, terminal escapes, NUL, ...) and line
// separators written as escapes ("\n", "\x1b", "\u2028"), so a text from a print host
// stays on its one log line and cannot forge others.
QString escapeControls(const QString &text);

// The log of the DMTP clients and their plug-ins. Called from the I/O threads.
class DmtpLogger {
public:
    virtual ~DmtpLogger() = default;
    virtual void log(LogLevel level, const QString &text) = 0;

    void Debug(const QString &text) { log(LogLevel::Debug, text); }
    void Info(const QString &text) { log(LogLevel::Info, text); }
    void Warning(const QString &text) { log(LogLevel::Warning, text); }
    void Error(const QString &text) { log(LogLevel::Error, text); }
};

class NullLogger : public DmtpLogger {
public:
    void log(LogLevel, const QString &) override {}
};

// Writes to "dmtp-yyyyMMdd.log" in the given folder (a day's file that reaches the size limit
// goes on in "dmtp-yyyyMMdd_001.log" and so on), each entry on one line with its control
// characters escaped. Like the application's log it keeps the newest RetainedFiles files.
// The names never look like the application's own "app-*.log" files, which share the folder.
class DmtpFileLogger : public DmtpLogger {
public:
    static constexpr int RetainedFiles = 7;

    explicit DmtpFileLogger(QString folder, LogLevel minimum = LogLevel::Debug, qint64 maxFileSize = 10'000'000);
    void log(LogLevel level, const QString &text) override;

    QString folder() const { return m_folder; }
    // The file today's lines go to.
    QString currentFile();

private:
    QString fileFor(const QString &day, int part) const;
    void deleteOldFiles(const QString &current) const;

    QMutex m_mutex;
    QString m_folder;
    LogLevel m_minimum;
    qint64 m_maxFileSize;
    QString m_day;
    int m_part = 0;
    QString m_openedFile; // the file of the last entry, to notice when a new one starts
};

} // namespace Dmtp
