#include "DmtpLogger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace Dmtp {

namespace {

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The sort key of one of this logger's file names, "dmtp-yyyyMMdd.log" or
// "dmtp-yyyyMMdd_NNN.log" (three digits or more): the day, then the part, the bare day's file
// taken as part "000". Parsed by hand, not with QRegularExpression: this runs on the DMTP I/O
// thread, and a pattern match there leaves Qt a thread-local JIT-stack holder whose destructor,
// in a mingw build, reads storage its emulated TLS has already freed when that thread ends.
std::optional<QString> sortKey(const QString &name)
{
    const QStringView view(name);
    if (!view.startsWith(u"dmtp-") || !view.endsWith(u".log"))
        return std::nullopt;
    const QStringView stem = view.mid(5, view.size() - 9);
    const QStringView day = stem.left(8);
    if (day.size() != 8 || !allDigits(day))
        return std::nullopt;
    QStringView part;
    if (stem.size() > 8) {
        if (stem[8] != u'_')
            return std::nullopt;
        part = stem.mid(9);
        if (part.size() < 3 || !allDigits(part))
            return std::nullopt;
    }
    return day.toString() + QLatin1Char('_') + part.toString().rightJustified(9, QLatin1Char('0'));
}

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
    // "dmtp-yyyyMMdd.log" before "dmtp-yyyyMMdd_001.log": see sortKey.
    QList<QPair<QString, QString>> files; // sort key, name
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("dmtp-*.log")}, QDir::Files)) {
        if (const std::optional<QString> key = sortKey(name))
            files.append({*key, name});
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
