// The real TamSel executable, offscreen, in a home folder of its own: a first instance starts
// the application (once) and opens its main window; a later one never does.
#include "OffscreenByDefault.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ApplicationLifetimeTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("TMPDIR", m_home.path());
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath(".local/share"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TAMSEL_STARTUP_PROBE", "1");
        return env;
    }

    QString logText() const
    {
        QString text;
        const QDir logs(m_home.filePath(".local/share/CorvaneTamSel/Logs"));
        for (const QString &name : logs.entryList({QStringLiteral("app-*.log")}, QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QTemporaryDir m_home;
};

TEST_F(ApplicationLifetimeTest, AFirstInstanceStartsOnceAndALaterOneNever)
{
    QProcess first;
    first.setProcessEnvironment(environment());
    QByteArray output;
    QObject::connect(&first, &QProcess::readyReadStandardOutput,
                     [&] { output += first.readAllStandardOutput(); });
    first.start(QStringLiteral(TAMSEL_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(20000));
    ASSERT_TRUE(TestSupport::runUntil([&] { return output.contains("main window shown"); }, 15000))
        << output.toStdString();
    EXPECT_TRUE(output.indexOf("splash shown") < output.indexOf("splash finished"));

    QProcess later;
    later.setProcessEnvironment(environment());
    later.start(QStringLiteral(TAMSEL_EXECUTABLE), {QStringLiteral("tamsel://login?code=1&state=2")});
    ASSERT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_FALSE(later.readAllStandardOutput().contains("splash shown"));

    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("Application starting up")), 1) << log.toStdString();
    EXPECT_TRUE(QDir(m_home.filePath("Documents/TamSel")).exists()) << "the scan folder is made on opening";

    first.kill();
    first.waitForFinished(5000);
}

} // namespace
