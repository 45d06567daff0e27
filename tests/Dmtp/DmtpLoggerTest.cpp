#include "Logging/DmtpLogger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Dmtp;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("old\n");
}

} // namespace

TEST(DmtpLogEscapes, ControlCharactersAreWrittenAsEscapes)
{
    const QList<QPair<QString, QString>> cases = {
        {"scan.pdf", "scan.pdf"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {QStringLiteral("\x1b[2Jx") + QChar(0) + QChar(0x7f) + QChar(0x85), "\\x1b[2Jx\\x00\\x7f\\x85"},
        {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), "a\\u2028b"},
        {QStringLiteral("D:\\Scans\\扫描.pdf"), QStringLiteral("D:\\Scans\\扫描.pdf")},
    };
    for (const auto &[text, logged] : cases)
        EXPECT_EQ(escapeControls(text), logged) << text.toStdString();
}

TEST(DmtpFileLogger, ATextFromOutsideCannotForgeLines)
{
    QTemporaryDir folder;
    DmtpFileLogger logger(folder.path());
    logger.Info(QStringLiteral("请求Push文件，文件名=a.pdf\r\n2026-01-01 00:00:00.000 [ERR] forged\x1b[2J"));
    const QByteArray written = contents(logger.currentFile());
    EXPECT_EQ(written.count('\n'), 1) << written.constData();
    EXPECT_TRUE(written.endsWith("a.pdf\\r\\n2026-01-01 00:00:00.000 [ERR] forged\\x1b[2J\n")) << written.constData();
}

TEST(DmtpFileLogger, KeepsTheNewestSevenFiles)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // Older days, one of them in parts, and the application's own files beside them.
    const QStringList old = {"dmtp-20200101.log", "dmtp-20200102.log", "dmtp-20200102_001.log", "dmtp-20200102_002.log",
                             "dmtp-20200103.log", "dmtp-20200104.log", "dmtp-20200105.log", "dmtp-20200106.log"};
    for (const QString &name : old)
        touch(dir.filePath(name));
    touch(dir.filePath("app-20200101.log"));
    touch(dir.filePath("dmtp-notes.txt"));

    DmtpFileLogger logger(folder.path());
    logger.Info("first");
    const QString today = QStringLiteral("dmtp-%1.log").arg(QDate::currentDate().toString("yyyyMMdd"));
    QStringList kept = dir.entryList({"dmtp-*.log"}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept, (QStringList{"dmtp-20200102_001.log", "dmtp-20200102_002.log", "dmtp-20200103.log", "dmtp-20200104.log",
                                 "dmtp-20200105.log", "dmtp-20200106.log", today}));
    EXPECT_TRUE(dir.exists("app-20200101.log"));
    EXPECT_TRUE(dir.exists("dmtp-notes.txt"));

    // A day that runs into many parts keeps its newest seven.
    DmtpFileLogger small(folder.path(), LogLevel::Debug, 10);
    for (int i = 0; i < 12; ++i)
        small.Info(QStringLiteral("line %1").arg(i));
    kept = dir.entryList({"dmtp-*.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), DmtpFileLogger::RetainedFiles);
    EXPECT_EQ(QDir(folder.path()).filePath(kept.last()), small.currentFile());
    EXPECT_TRUE(contents(small.currentFile()).contains("line 11"));
}

TEST(DmtpFileLogger, CountsOnlyItsOwnDayAndPartNames)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // Seven files of its own, the oldest first to go when the logger opens today's.
    const QStringList own = {"dmtp-20200101.log", "dmtp-20200102_000.log", "dmtp-20200102_001.log", "dmtp-20200103_1234.log",
                             "dmtp-20200104.log", "dmtp-20200105.log", "dmtp-20200106.log"};
    // Names of the same shape that are not its own: it neither counts nor deletes them.
    const QStringList strangers = {"dmtp-2020010.log",      "dmtp-202001011.log",    "dmtp-2020010a.log",
                                   "dmtp-20200101_01.log",  "dmtp-20200101_0a1.log", "dmtp-20200101-001.log",
                                   "dmtp-20200101_.log",    "dmtp-.log",             "dmtp-20200101.log.log"};
    for (const QString &name : own + strangers)
        touch(dir.filePath(name));

    DmtpFileLogger logger(folder.path());
    logger.Info("first");
    EXPECT_FALSE(dir.exists("dmtp-20200101.log"));
    for (const QString &name : own.mid(1) + strangers)
        EXPECT_TRUE(dir.exists(name)) << name.toStdString();
}
