#include "PackageBuilder.h"
#include "UpdateFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The real program, installed in a temporary copy with a newer release waiting in packages/:
// it hands the release to the update helper before anything else and ends with 0.
TEST(StartupPendingUpdateTest, TheProgramHandsAWaitingReleaseToTheHelperAndEnds)
{
    UpdateFixture install;
    install.useRecordingHelper();
    const fs::path program = install.root / "current" / UpdateFixture::MainExe;
    fs::copy_file(TAMSEL_EXECUTABLE, program, fs::copy_options::overwrite_existing);
    const fs::path package = install.root / "packages" / "TamSel-1.1.0-full.nupkg";
    PackageBuilder::writePackage(package, UpdateFixture::Id, "1.1.0", UpdateFixture::MainExe);

    QProcess tamsel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = install.temp.path() + QStringLiteral("/home");
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.remove(QStringLiteral("VELOPACK_RESTART"));
    tamsel.setProcessEnvironment(environment);
    tamsel.start(QString::fromStdString(program.string()), {QStringLiteral("tamsel://login?code=1&state=2")});
    ASSERT_TRUE(tamsel.waitForStarted());
    const auto pid = tamsel.processId();
    ASSERT_TRUE(tamsel.waitForFinished(15000));
    EXPECT_EQ(tamsel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tamsel.exitCode(), 0);

    const fs::path arguments = install.root / "helper-args.txt";
    for (int i = 0; i < 250 && !fs::exists(arguments); ++i)
        QThread::msleep(20);
    EXPECT_EQ(PackageBuilder::readFile(arguments), "apply\n--package\n" + fs::path(package).make_preferred().string() + "\n--waitPid\n" + std::to_string(pid)
                                                       + "\n--\ntamsel://login?code=1&state=2\n");
}

} // namespace
