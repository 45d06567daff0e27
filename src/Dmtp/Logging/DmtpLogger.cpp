#include "DmtpLogger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace Dmtp {

namespace {

const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "DBG";
    case LogLevel::Info: return "INF";
    case LogLevel::Warning: return "WRN";
    case LogLevel::Error: return "ERR";
    }
    return "INF";
}

} // namespace

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x100 && c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

DmtpFileLogger::DmtpFileLogger(QString folder, LogLevel minimum, qint64 maxFileSize)
    : m_folder(std::move(folder)), m_minimum(minimum), m_maxFileSize(maxFileSize)
{
    QDir().mkpath(m_folder);
}

QString DmtpFileLogger::fileFor(const QString &day, int part) const
{
    const QString name = part == 0 ? QStringLiteral("dmtp-%1.log").arg(day)
                                   : QStringLiteral("dmtp-%1_%2.log").arg(day).arg(part, 3, 10, QLatin1Char('0'));
    return QDir(m_folder).filePath(name);
}

QString DmtpFileLogger::currentFile()
{
    QMutexLocker lock(&m_mutex);
    return fileFor(m_day.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : m_day, m_part);
}

void DmtpFileLogger::log(LogLevel level, const QString &text)
{
    if (level < m_minimum)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + QLatin1Char('[') +
                             QLatin1String(levelName(level)) + QLatin1String("] ") + escapeControls(text) + QLatin1Char('\n'))
                                .toUtf8();
    QMutexLocker lock(&m_mutex);
    const QString day = now.toString(QStringLiteral("yyyyMMdd"));
    if (day != m_day) {
        m_day = day;
        m_part = 0;
    }
    while (QFileInfo(fileFor(m_day, m_part)).size() >= m_maxFileSize)
        ++m_part;
    QDir().mkpath(m_folder);
    const QString path = fileFor(m_day, m_part);
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::WriteOnly))
        file.write(line);
    if (path != m_openedFile) {
        m_openedFile = path;
        deleteOldFiles(path);
    }
}

void DmtpFileLogger::deleteOldFiles(const QString &current) const
{
    // "dmtp-yyyyMMdd.log" before "dmtp-yyyyMMdd_001.log": the names sort by day, then part,
    // once the bare day's file is given the part "_000".
    static const QRegularExpression pattern(QStringLiteral("^dmtp-(\\d{8})(?:_(\\d{3,}))?\\.log$"));
    QList<QPair<QString, QString>> files; // sort key, name
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("dmtp-*.log")}, QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            files.append({match.captured(1) + QLatin1Char('_') + match.captured(2).rightJustified(9, QLatin1Char('0')), name});
    }
    if (files.size() <= RetainedFiles)
        return;
    std::sort(files.begin(), files.end());
    files.resize(files.size() - RetainedFiles);
    for (const auto &[key, name] : files) {
        const QString path = folder.filePath(name);
        if (path != current) // the clock went back: never delete the file being written
            QFile::remove(path);
    }
}

} // namespace Dmtp
