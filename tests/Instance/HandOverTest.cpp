// A later instance of TamSel hands its arguments to the running one. Every process of a test
// gets its own runtime folder (the lock file and the pipe live there), temporary folder and
// home (the log lands there), so tests neither see each other nor a client running on this
// machine.
#include "AppDataFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// The code and scheme in this text are what the log is later searched for.
const QString link = QStringLiteral("tamsel://login?code=0a1b2c&state=7f3e");

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("tmp")));
        // Windows finds a known folder only where one is.
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("home/.local/share")));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("home/.config")));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("run")));
        ASSERT_TRUE(QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Also called by hand between the rounds of the two-instances test. Waiting for each end
    // matters there: a holder still alive would keep the next round from having a first instance.
    void TearDown() override
    {
        for (auto &holder : m_holders) {
            holder->kill();
            holder->waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        env.insert("HOME", m_dir.filePath("home"));
        TestSupport::moveAppDataFolder(env, TestSupport::AppDataFolder::Local, m_dir.filePath("home/.local/share"));
        TestSupport::moveAppDataFolder(env, TestSupport::AppDataFolder::Roaming, m_dir.filePath("home/.config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    struct Holder {
        std::unique_ptr<QProcess> process;
        std::shared_ptr<QByteArray> output;
    };

    // Starts a holder and waits until it has reported its state (and its listener).
    QProcess *startHolder(const QString &mode, bool waitUntilReady = true)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *raw = process.get();
        QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [this, raw] {
            // A Windows console program ends its lines with "\r\n".
            m_output[raw] += raw->readAllStandardOutput().replace("\r", "");
        });
        process->start(INSTANCE_HOLDER_EXECUTABLE, {mode});
        m_holders.push_back(std::move(process));
        if (waitUntilReady) {
            const QByteArray ready = mode == "hold" ? "first\n" : "listening\n";
            EXPECT_TRUE(TestSupport::runUntil([&] { return m_output[raw].contains(ready); }, 10000)) << m_output[raw].constData();
        }
        return raw;
    }

    QByteArray output(QProcess *holder) { return m_output[holder]; }

    // Waits until the holder has reported `count` lines that begin with `prefix`.
    QList<QByteArray> reported(QProcess *holder, const QByteArray &prefix, int count)
    {
        QList<QByteArray> found;
        TestSupport::runUntil([&] {
            // Each poll parses the whole output again, so the list starts empty every time.
            found.clear();
            for (const QByteArray &line : m_output[holder].split('\n')) {
                if (line.startsWith(prefix))
                    found.append(QByteArray::fromHex(line.mid(prefix.size())));
            }
            return found.size() >= count;
        }, 10000);
        // After the time-out this returns whatever has been found, so callers must check the size
        // before they index.
        return found;
    }

    // How long a later instance may take in all. Its own waits are two of 1 s at most (connect,
    // write); the rest is its start, measured with it, which under wine on a busy machine takes
    // many seconds. One that waits on the holder for ever fails in finish(), which gives up after
    // a minute.
    static constexpr qint64 LaterInstanceBoundMs = 30000;

    struct Run {
        int exitCode = -1;
        qint64 elapsedMs = 0;
    };

    Run runTamSel(const QStringList &arguments, QProcessEnvironment env = {})
    {
        QProcess process;
        process.setProcessEnvironment(env.isEmpty() ? environment() : env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        return finish(process, [&] { process.start(TAMSEL_EXECUTABLE, arguments); });
    }

#ifdef _WIN32
    // The command line as it stands after the program's name, which the program splits itself.
    Run runTamSelWithCommandLine(const QString &commandLine)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setNativeArguments(commandLine);
        return finish(process, [&] { process.start(TAMSEL_EXECUTABLE, {}); });
    }
#else
    // For arguments QProcess cannot carry (bytes that are not UTF-8): through the shell.
    Run runTamSelThroughShell(const QString &script)
    {
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert("TAMSEL", TAMSEL_EXECUTABLE);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        return finish(process, [&] { process.start("/bin/sh", {"-c", script}); });
    }
#endif

    template <typename Start>
    Run finish(QProcess &process, Start start)
    {
        QElapsedTimer clock;
        clock.start();
        start();
        const bool ended = process.waitForFinished(60000);
        Run run{process.exitCode(), clock.elapsed()};
        EXPECT_TRUE(ended);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return run;
    }

    QByteArray logText() const
    {
        QByteArray text;
        QDir logs(m_dir.filePath("home/.local/share/CorvaneTamSel/Logs"));
        // Sorted by name, so text from several log files is joined in a fixed order.
        for (const QString &name : logs.entryList({"app-*.log"}, QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_holders;
    std::map<QProcess *, QByteArray> m_output;
};

TEST_F(HandOverTest, SendsTheArgumentsJoinedWithCrLfPlusOneCrLfAsUtf8WithoutMark)
{
    QProcess *holder = startHolder("raw");
    // Without arguments the line end is still sent. The last case shows that a space inside an
    // argument gets no quotes, and its bytes start directly with the first character, with no mark
    // in front.
    const std::vector<std::pair<QStringList, QByteArray>> cases{
        {{link}, link.toUtf8() + "\r\n"},
        {{"A", "B"}, "A\r\nB\r\n"},
        {{}, "\r\n"},
        {{QStringLiteral("扫描 文件"), "x y"}, "\xE6\x89\xAB\xE6\x8F\x8F \xE6\x96\x87\xE4\xBB\xB6\r\nx y\r\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Run run = runTamSel(cases[i].first);
        EXPECT_EQ(run.exitCode, 0);
        // The holder's output grows over the rounds: after round i there are i + 1 reports, and
        // the newest has index i.
        const auto received = reported(holder, "raw ", static_cast<int>(i + 1));
        ASSERT_EQ(received.size(), static_cast<qsizetype>(i + 1));
        EXPECT_EQ(received[static_cast<qsizetype>(i)], cases[i].second) << cases[i].first.join(' ').toStdString();
    }

    // Each later instance logged the hand-over, never the text it handed over.
    const QByteArray log = logText();
    // One entry for each of the four cases, with nothing after the equals sign.
    EXPECT_EQ(log.count("] args write to pipe = \r\n"), 4) << log.constData();
    EXPECT_FALSE(log.contains("tamsel://")) << log.constData();
    EXPECT_FALSE(log.contains("code=")) << log.constData();
}

TEST_F(HandOverTest, TheRunningInstanceTakesTheFirstLineOnly)
{
    QProcess *holder = startHolder("serve");
    EXPECT_EQ(runTamSel({link, "second argument"}).exitCode, 0);
    EXPECT_EQ(runTamSel({}).exitCode, 0); // a lone line end: nothing to hand on
    EXPECT_EQ(runTamSel({"next"}).exitCode, 0);

    // Three runs but only two lines: had the lone line end been reported as well, an empty entry
    // would stand between them.
    const auto lines = reported(holder, "line ", 2);
    EXPECT_EQ(lines, (QList<QByteArray>{link.toUtf8(), "next"}));
}

TEST_F(HandOverTest, InstallerHooksEndTheProcessBeforeAnyHandOver)
{
    QProcess *holder = startHolder("raw");
    EXPECT_EQ(runTamSel({"--veloapp-updated", "1.2.3"}).exitCode, 0);
    EXPECT_EQ(runTamSel({"--squirrel-install", "1.2.3"}).exitCode, 0);
    EXPECT_EQ(runTamSel({"--veloapp-obsolete", "1.2"}).exitCode, 255);
    // This run serves as a marker. Had one of the hooks above handed over its arguments, they
    // would have arrived earlier and stood before "after" in the list.
    EXPECT_EQ(runTamSel({"after"}).exitCode, 0);
    EXPECT_EQ(reported(holder, "raw ", 1), QList<QByteArray>{"after\r\n"});
}

TEST_F(HandOverTest, EndsWithAnErrorWhenTheLogFolderCannotBeMade)
{
    startHolder("hold");
    QFile blocker(m_dir.filePath("home/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QProcessEnvironment env = environment();
    TestSupport::moveAppDataFolder(env, TestSupport::AppDataFolder::Local, blocker.fileName());
    EXPECT_EQ(runTamSel({link}, env).exitCode, 1);
}

TEST_F(HandOverTest, WithoutAListenerTheLaterInstanceGivesUpAndExitsWithZero)
{
    startHolder("hold");
    const Run run = runTamSel({link});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.elapsedMs, LaterInstanceBoundMs);
    std::printf("later instance without a listener ended after %lld ms\n", static_cast<long long>(run.elapsedMs));
    EXPECT_FALSE(logText().contains("args write to pipe")) << logText().constData();
}

TEST_F(HandOverTest, OfTwoInstancesStartedTogetherExactlyOneIsFirst)
{
    for (int round = 0; round < 5; ++round) {
        // Not waiting is essential: the two starts must overlap, and the one that loses would
        // never print "first", the word that startHolder waits for in this mode.
        QProcess *a = startHolder("hold", false);
        QProcess *b = startHolder("hold", false);
        const auto decided = [&](QProcess *p) { return output(p).contains("first") || output(p).contains("second"); };
        ASSERT_TRUE(TestSupport::runUntil([&] { return decided(a) && decided(b); }, 10000));
        // Adds two booleans: 0 would mean that nobody got the lock, 2 that both did.
        EXPECT_EQ(output(a).contains("first") + output(b).contains("first"), 1) << "round " << round;
        TearDown();
        m_holders.clear();
        // The map is keyed by address, and a new QProcess may get an old one's address; a leftover
        // "first" would then decide the next round too early.
        m_output.clear();
    }
}

TEST_F(HandOverTest, ArbitraryArgumentsNeitherCrashNorHoldTheLaterInstanceUp)
{
    QProcess *holder = startHolder("serve");

#ifdef _WIN32
    // Windows hands a program one UTF-16 command line of at most 32767 characters: the line at
    // nearly its longest, halves of surrogate pairs, quotes left open.
    QString many;
    for (int i = 0; many.size() < 32000; ++i)
        many += QStringLiteral("argument-%1 ").arg(i);
    const QString longArgument(32'000, QChar(0x626B)); // three bytes each in UTF-8, beyond one line
    const QString unpaired = QStringLiteral("bad") + QChar(0xDC00) + QChar(0xD800) + QStringLiteral("utf8 ") + QChar(0xD800);
    const std::vector<std::pair<QString, QByteArray>> cases{
        {many, "argument-0"},
        // the character the cut splits is read as one replacement character
        {longArgument + ' ' + link, QString::fromUtf8(longArgument.toUtf8().left(65536)).toUtf8()},
        {unpaired, "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8"},
        {QStringLiteral(R"("odd \"quoting\\" "left open)"), R"(odd "quoting\)"},
    };
    for (const auto &oneCase : cases) {
        const Run run = runTamSelWithCommandLine(oneCase.first);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.elapsedMs, LaterInstanceBoundMs);
    }
    const auto lines = reported(holder, "line ", static_cast<int>(cases.size()));
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[static_cast<qsizetype>(i)], cases[i].second) << i;
#else
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("argument-%1").arg(i);
    const QString longArgument(100'000, QLatin1Char('x'));

    for (const Run &run : {runTamSel(many), runTamSel({longArgument, link}),
                           runTamSelThroughShell(R"sh(exec "$TAMSEL" "$(printf 'bad\377\376utf8')" "$(printf '\342\202')")sh")}) {
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.elapsedMs, LaterInstanceBoundMs);
    }
    const auto lines = reported(holder, "line ", 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "argument-0");
    EXPECT_EQ(lines[1], longArgument.toUtf8().left(65536));
    EXPECT_EQ(lines[2], "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8");
#endif

    // The listener is still there for the next one.
    EXPECT_EQ(runTamSel({link}).exitCode, 0);
    EXPECT_EQ(reported(holder, "line ", static_cast<int>(lines.size()) + 1).value(lines.size()), link.toUtf8());
}

#ifndef _WIN32
// Where the lock and the pipe are files, other users' files can be in their way. (Windows
// names them in the system's own namespaces.)

// Whether anybody connected to `server`, once every process that might have has ended.
bool wasConnectedTo(QLocalServer &server)
{
    QCoreApplication::processEvents();
    return server.hasPendingConnections() || server.waitForNewConnection(0);
}

// Another user of the computer can make files in the shared temporary folder before this
// user's client starts; the client's lock and pipe are elsewhere.
TEST_F(HandOverTest, ALockAndPipePlantedInTheSharedTemporaryFolderAreNeverUsed)
{
    const QByteArray lockPath = QFile::encodeName(m_dir.filePath("tmp/Global_TamSel.SingleInstance.lock"));
    const int planted = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(planted, 0);
    ASSERT_EQ(::flock(planted, LOCK_EX | LOCK_NB), 0);
    QLocalServer plantedPipe;
    ASSERT_TRUE(plantedPipe.listen(m_dir.filePath("tmp/CorvaneTamSel_Instance_Pipe")));

    QProcess *holder = startHolder("raw");
    EXPECT_TRUE(output(holder).startsWith("first\n")) << output(holder).constData();
    EXPECT_EQ(runTamSel({link}).exitCode, 0);
    EXPECT_EQ(reported(holder, "raw ", 1), QList<QByteArray>{link.toUtf8() + "\r\n"});
    EXPECT_FALSE(wasConnectedTo(plantedPipe));
    ::close(planted);
}

// In this user's own folder only root could put anything of another user's; refused all the same.
TEST_F(HandOverTest, ALockOrPipeOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root to be made";
    startHolder("hold");
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(m_dir.filePath("run/CorvaneTamSel_Instance_Pipe")));
    ASSERT_EQ(::lchown(QFile::encodeName(foreign.fullServerName()).constData(), 65534, 65534), 0);
    EXPECT_EQ(runTamSel({link}).exitCode, 0);
    EXPECT_FALSE(wasConnectedTo(foreign));

    TearDown();
    m_holders.clear();
    ASSERT_EQ(::chown(QFile::encodeName(m_dir.filePath("run/Global_TamSel.SingleInstance.lock")).constData(), 65534, 65534), 0);
    EXPECT_EQ(runTamSel({link}).exitCode, 1); // neither first nor second: nothing runs
    EXPECT_TRUE(logText().contains("The single-instance lock can be neither created nor opened")) << logText().constData();
    EXPECT_FALSE(wasConnectedTo(foreign));
}

#endif

} // namespace
