// A sign-in link handed over by a second start of the real TamSel executable, over the real
// instance pipe, reaching the waiting WeChat sign-in of this (first) instance.
#include "SignInDialogFixture.h"

#include <Platform.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class WechatHandOver : public SignInDialog {
protected:
    WechatHandOver()
    {
        // The single-instance lock and the pipe live in the user's runtime folder: a private
        // one keeps this test away from a client running on this machine.
        QDir().mkpath(processDir.filePath("tmp"));
        QDir().mkpath(processDir.filePath("home/.local/share"));
        QDir().mkpath(processDir.filePath("run"));
        QFile::setPermissions(processDir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousTmp = qgetenv("TMPDIR");
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", processDir.filePath("tmp").toUtf8());
        qputenv("XDG_RUNTIME_DIR", processDir.filePath("run").toUtf8());
        environment.pipeName = QStringLiteral("CorvaneTamSel_Instance_Pipe");
    }
    ~WechatHandOver() override
    {
        dropDialog();
        qputenv("TMPDIR", previousTmp);
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    // Starts TamSel with `argument` and waits for it to end; its exit code.
    int startSecondInstance(const QString &argument)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", processDir.filePath("tmp"));
        env.insert("XDG_RUNTIME_DIR", processDir.filePath("run"));
        env.insert("HOME", processDir.filePath("home"));
        TestSupport::moveAppDataFolder(env, TestSupport::AppDataFolder::Local, processDir.filePath("home/.local/share"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TAMSEL_EXECUTABLE), {argument});
        // This process is the first instance: its event loop runs on meanwhile, as it would.
        if (!TestSupport::runUntil([&] { return second.state() == QProcess::NotRunning; }, 15000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

    QTemporaryDir processDir;
    QByteArray previousTmp;
    QByteArray previousRuntime;
};

TEST_F(WechatHandOver, LinkFromASecondStartSignsIn)
{
    const auto lock = Platform::acquireSingleInstanceLock("Global\\TamSel.SingleInstance");
    ASSERT_TRUE(lock && lock->isFirstInstance());
    answer(ScanEndpoint, {{"code", 0}, {"data", {{"userId", 3}, {"token", "handed-over"}}}});

    dialog().OpenWechatLoginPage()->execute();
    const QString state = dialog().pendingState();
    // A link for another sign-in is ignored; the pending one signs in.
    EXPECT_EQ(startSecondInstance(QStringLiteral("tamsel://login?code=old&state=ffffffffffffffffffffffffffffffff")), 0);
    EXPECT_EQ(startSecondInstance(QStringLiteral("tamsel://login?code=from-browser&state=") + state), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return closes->size() == 1; }, 10000));
    EXPECT_TRUE(closedWith(true));
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "from-browser");
    EXPECT_EQ(GlobalData::UserInfo->token, QStringLiteral("handed-over"));
}

TEST_F(WechatHandOver, AfterTheDialogClosedNobodyListens)
{
    const auto lock = Platform::acquireSingleInstanceLock("Global\\TamSel.SingleInstance");
    ASSERT_TRUE(lock && lock->isFirstInstance());
    answer(ScanEndpoint, {{"code", 0}, {"data", {{"userId", 3}, {"token", "t"}}}});
    dialog().OpenWechatLoginPage()->execute();
    const QString state = dialog().pendingState();
    dialog().Cancel();
    // The later instance finds no listener, gives up quietly and still exits with 0.
    EXPECT_EQ(startSecondInstance(QStringLiteral("tamsel://login?code=c&state=") + state), 0);
    TestSupport::runUntil([] { return false; }, 200);
    EXPECT_TRUE(fake().requests().empty());
}

} // namespace
