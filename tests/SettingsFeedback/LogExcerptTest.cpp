// The log excerpt sent with a feedback report: which file, how much of it, and the fixed
// texts, read from a temporary log folder, once while the real logger writes to the file.
#include "ApiTestSupport.h"

#include "LoggingConfiguration.h"
#include "ViewModels/RecentLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

namespace {

// Each test gets its own temporary folder, removed with the fixture, so the choice of file never
// sees logs from another test.
class LogExcerpt : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &content, int ageSeconds = 0)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The bytes must reach the disk before the time is set; a write left for the closing of
        // the file would move the modification time back to now.
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    }

    static QByteArray lines(int count, const char *ending = "\n")
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "line " + QByteArray::number(i) + ending;
        return text;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LogExcerpt, KeepsTheLastThousandPiecesBetweenLineFeeds)
{
    const struct {
        QString text;
        QString excerpt;
    } cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {QString::fromLatin1(lines(999)), QString::fromLatin1(lines(999))},
        // 1000 lines that each end with a line feed are 1001 pieces, the last one empty.
        {QString::fromLatin1(lines(1000)), QString::fromLatin1(lines(1000)).mid(QStringLiteral("line 1\n").size())},
        {QString::fromLatin1(lines(1500, "\r\n")), QString::fromLatin1(lines(1500, "\r\n")).section(QStringLiteral("\n"), 501)},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const QString excerpt = RecentLog::lastLines(c.text);
        EXPECT_EQ(excerpt, c.excerpt);
        EXPECT_LE(excerpt.count(QLatin1Char('\n')), 999);
    }
}

TEST_F(LogExcerpt, TakesTheNewestDailyFile)
{
    write(QStringLiteral("app-20261219.log"), "old\n", 7200);
    write(QStringLiteral("app-20261221_001.log"), "newest\n", 10);
    // This file and the next have age 0, so they are newer than both logs; only their names can
    // keep them from being picked.
    write(QStringLiteral("notes.log"), "not a log file\n");
    write(QStringLiteral("app-20261220.txt"), "wrong extension\n");
    EXPECT_EQ(RecentLog::readExcerpt(dir.path()), QStringLiteral("newest\n"));
}

TEST_F(LogExcerpt, DecodesByByteOrderMarkAndReplacesBadBytes)
{
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("打印\n");
    // The two characters and the line feed are three code units, so six bytes follow the two-byte
    // mark.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    write(QStringLiteral("app-1.log"), utf16, 5);
    EXPECT_EQ(RecentLog::readExcerpt(dir.path()), text);

    // The first file was dated five seconds back, so this one is now the newest. The byte FF never
    // occurs in UTF-8 and comes out as U+FFFD, with the text around it kept.
    write(QStringLiteral("app-2.log"), QByteArray("ok \xFF end\n"));
    EXPECT_EQ(RecentLog::readExcerpt(dir.path()), QStringLiteral("ok \uFFFD end\n"));
}

TEST_F(LogExcerpt, FixedTextsWhenThereIsNothingToRead)
{
    ApiTest::LogCapture log;
    EXPECT_EQ(RecentLog::readExcerpt(dir.path()), QStringLiteral("No log files found"));
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    const QString excerpt = RecentLog::readExcerpt(missing);
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("Error reading log data: "))) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.contains(missing));
    // The count covers both reads, so an empty folder is an ordinary result and logs no such
    // error.
    EXPECT_EQ(log.count("error|Failed to read log data"), 1);
}

TEST_F(LogExcerpt, ReadsTheFileTheLoggerHoldsOpen)
{
    const auto logger = LoggingConfiguration::CreateLogger(dir.path());
    logger->info("first entry");
    logger->info("second entry");
    // The logger is still alive and the test never flushes it, so both entries must already be
    // readable while the file is open.
    const QString excerpt = QCoro::waitFor(RecentLog::readExcerptAsync(dir.path()));
    EXPECT_TRUE(excerpt.contains(QStringLiteral("[INF] first entry\r\n"))) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.endsWith(QStringLiteral("[INF] second entry\r\n")));
    // The logger goes on writing into the same file afterwards.
    logger->info("third entry");
    EXPECT_TRUE(RecentLog::readExcerpt(dir.path()).endsWith(QStringLiteral("third entry\r\n")));
}
