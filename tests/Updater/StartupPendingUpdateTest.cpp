#include "PackageBuilder.h"
#include "UpdateFixture.h"

#include "InstanceHandOver.h"
#include "Platform.h"
#include "Program.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The real program, installed in a temporary copy with a newer release waiting in packages/
// and an update helper that only writes down the arguments it was given.
struct InstalledProgram {
    UpdateFixture install;
    fs::path program = install.root / "current" / UpdateFixture::MainExe;
    fs::path package = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
    fs::path helperArguments = install.root / "helper-args.txt";
    // The runtime folder of the started program: its single-instance lock and instance pipe.
    QString tempFolder = install.temp.path() + QStringLiteral("/tmp");

    InstalledProgram()
    {
        install.useRecordingHelper();
        fs::copy_file(TAMSEL_EXECUTABLE, program, fs::copy_options::overwrite_existing);
        PackageBuilder::writePackage(package, UpdateFixture::Id, "1.1.0", UpdateFixture::MainExe);
        QDir().mkpath(tempFolder);
        fs::permissions(tempFolder.toStdString(), fs::perms::owner_all, fs::perm_options::replace);
    }

    // Starts the program with one argument and waits for its end; its process id. `meanwhile`
    // runs while the program does (a listener must read before the sender has gone).
    qint64 run(const QString &argument, const std::function<void()> &meanwhile = {})
    {
        QProcess tamsel;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = install.temp.path() + QStringLiteral("/home");
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("TMPDIR"), tempFolder);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempFolder);
        environment.remove(QStringLiteral("VELOPACK_RESTART"));
        tamsel.setProcessEnvironment(environment);
        tamsel.start(QString::fromStdString(program.string()), {argument});
        EXPECT_TRUE(tamsel.waitForStarted());
        const auto pid = tamsel.processId();
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(tamsel.waitForFinished(15000));
        EXPECT_EQ(tamsel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tamsel.exitCode(), 0);
        return pid;
    }
};

// Makes what follows in this process use the started program's runtime folder.
class TempFolderOf {
public:
    explicit TempFolderOf(const InstalledProgram &installed) : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", installed.tempFolder.toLocal8Bit());
    }
    ~TempFolderOf() { qputenv("XDG_RUNTIME_DIR", m_saved); }
    TempFolderOf(const TempFolderOf &) = delete;
    TempFolderOf &operator=(const TempFolderOf &) = delete;

private:
    QByteArray m_saved;
};

// A first instance hands the release to the update helper before anything else and ends with 0.
TEST(StartupPendingUpdateTest, TheProgramHandsAWaitingReleaseToTheHelperAndEnds)
{
    InstalledProgram installed;
    const auto pid = installed.run(QStringLiteral("tamsel://login?code=1&state=2"));

    for (int i = 0; i < 250 && !fs::exists(installed.helperArguments); ++i)
        QThread::msleep(20);
    EXPECT_EQ(PackageBuilder::readFile(installed.helperArguments),
              "apply\n--package\n" + fs::path(installed.package).make_preferred().string() + "\n--waitPid\n" + std::to_string(pid)
                  + "\n--\ntamsel://login?code=1&state=2\n");
}

// While an instance runs, a later one (one that carries a sign-in link) hands its link over and
// ends; the release waits for the running instance's own next start.
TEST(StartupPendingUpdateTest, ALaterInstanceHandsItsLinkOverAndLeavesTheReleaseWaiting)
{
    InstalledProgram installed;
    std::unique_ptr<Platform::SingleInstanceLock> running;
    QLocalServer pipe;
    {
        const TempFolderOf folder(installed);
        running = Platform::acquireSingleInstanceLock(Program::SingleInstanceLockName);
        ASSERT_TRUE(running && running->isFirstInstance());
        const QString pipeName = QString::fromStdString(Platform::localServerName(InstanceHandOver::PipeName));
        ASSERT_TRUE(pipe.listen(pipeName)) << pipe.errorString().toStdString();
    }

    QByteArray received;
    installed.run(QStringLiteral("tamsel://login?code=1&state=2"), [&] {
        ASSERT_TRUE(pipe.waitForNewConnection(15000));
        QLocalSocket *line = pipe.nextPendingConnection();
        ASSERT_TRUE(line);
        received = line->readAll();
        while (!received.endsWith("\r\n") && line->waitForReadyRead(10000))
            received += line->readAll();
    });
    EXPECT_EQ(received, QByteArray("tamsel://login?code=1&state=2\r\n"));
    EXPECT_FALSE(fs::exists(installed.helperArguments));
    EXPECT_TRUE(fs::exists(installed.package));
}

} // namespace
