#include "DmtpLogger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
                             QLatin1String(levelName(level)) + QLatin1String("] ") + text + QLatin1Char('\n'))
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
    QFile file(fileFor(m_day, m_part));
    if (file.open(QIODevice::Append | QIODevice::WriteOnly))
        file.write(line);
}

} // namespace Dmtp
