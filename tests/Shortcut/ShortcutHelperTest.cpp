#include "Services/ShortcutHelper.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ShortcutScriptTest, IsTheScriptLineByLineWithApostrophesDoubled)
{
    const QString script = ShortcutHelper::BuildShortcutScript(QStringLiteral(R"(C:\Users\O'Brien\Desktop\扫描文件夹.lnk)"),
                                                               QStringLiteral(R"(C:\Users\O'Brien\Documents\Tam'Sel)"));
    const QString expected = QStringLiteral(
        "\r\n"
        "            $WshShell = New-Object -ComObject WScript.Shell\r\n"
        "            $Shortcut = $WshShell.CreateShortcut('C:\\Users\\O''Brien\\Desktop\\扫描文件夹.lnk')\r\n"
        "            $Shortcut.TargetPath = 'C:\\Users\\O''Brien\\Documents\\Tam''Sel'\r\n"
        "            $Shortcut.Description = '扫描文件快捷方式'\r\n"
        "            $Shortcut.IconLocation = 'imageres.dll,-113'\r\n"
        "            $Shortcut.Save()\r\n"
        "        ");
    EXPECT_EQ(script, expected);
    EXPECT_EQ(ShortcutHelper::BuildPowerShellArguments(QStringLiteral("S")),
              QStringLiteral("-NoProfile -WindowStyle Hidden -Command \"S\""));
}

#ifndef Q_OS_WIN

class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_dir.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("Desktop"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("Documents/Tam'Sel 扫描"));
    }
    void TearDown() override
    {
        qputenv("HOME", m_home);
        if (m_config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }

    QString folder() const { return m_dir.filePath("Documents/Tam'Sel 扫描"); }
    QString entryPath() const { return m_dir.filePath("Desktop/扫描文件夹.desktop"); }

    // Runs the operation to its end; the failure's message, or empty on success.
    static QString create(const QString &folder, const QString &name)
    {
        QString message;
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await ShortcutHelper::CreateFolderShortcutAsync(folder, name);
            } catch (const std::exception &e) {
                message = QString::fromUtf8(e.what());
            }
            done = true;
        };
        auto task = run();
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        return message;
    }

    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

TEST_F(DesktopEntryTest, WritesAnExecutableLinkToTheFolderOnTheDesktop)
{
    ASSERT_EQ(create(folder(), QStringLiteral("扫描文件夹")), QString());
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray expected = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=\xE6\x89\xAB\xE6\x8F\x8F\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\n"
                                "Comment=\xE6\x89\xAB\xE6\x8F\x8F\xE6\x96\x87\xE4\xBB\xB6\xE5\xBF\xAB\xE6\x8D\xB7\xE6\x96\xB9\xE5\xBC\x8F\nIcon=folder\n"
                                "URL=file://" + m_dir.path().toUtf8() + "/Documents/Tam'Sel%20%E6%89%AB%E6%8F%8F\n";
    EXPECT_EQ(entry.readAll(), expected);
    EXPECT_TRUE(entry.permissions() & QFileDevice::ExeOwner);
}

TEST_F(DesktopEntryTest, LeavesAnExistingShortcutAlone)
{
    {
        QFile existing(entryPath());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
    }
    EXPECT_EQ(create(folder(), QStringLiteral("扫描文件夹")), QString());
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), "mine");
}

TEST_F(DesktopEntryTest, FailsWithAMessageWhenTheFolderOrTheDesktopIsMissing)
{
    const QString missing = m_dir.filePath("Documents/none");
    EXPECT_EQ(create(missing, QStringLiteral("扫描文件夹")), QStringLiteral("目标文件夹不存在: ") + missing);
    EXPECT_FALSE(QFile::exists(entryPath()));

    ASSERT_TRUE(QDir(m_dir.filePath("Desktop")).removeRecursively());
    EXPECT_TRUE(create(folder(), QStringLiteral("扫描文件夹")).startsWith(QStringLiteral("创建快捷方式失败: ")));
}

TEST(DesktopEntryTextTest, KeepsEveryValueOnItsLine)
{
    const QByteArray entry = ShortcutHelper::BuildDesktopEntry(QStringLiteral("a\nExec=rm -rf ~\\"), QStringLiteral("/tmp/x\ny z%"));
    EXPECT_TRUE(entry.contains("Name=a\\nExec=rm -rf ~\\\\\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("URL=file:///tmp/x%0Ay%20z%25\n")) << entry.constData();
    EXPECT_EQ(entry.count('\n'), 7);
}

#endif

} // namespace
