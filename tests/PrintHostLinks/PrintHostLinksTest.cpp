#include "AppDataFolders.h"
#include "BuildSettings.h"
#include "Client/TcpDmtpClient.h"
#include "FakeHostProcess.h"
#include "GlobalData.h"
#include "NativeNotifier.h"
#include "NotificationManager.h"
#include "ViewModels/MainViewModel.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTcpServer>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The application log, kept in memory.
class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
public:
    QStringList lines()
    {
        // mutex_ is the base class's own lock, held while an entry is written. Taking it here lets
        // a test read while a link's thread is logging, and the caller gets a copy.
        std::lock_guard lock(mutex_);
        return m_lines;
    }

protected:
    // base_sink calls this with mutex_ already held, so locking it again here would block forever.
    // The payload is the bare message without time or level, and it is not zero-terminated, so its
    // size must be passed along.
    void sink_it_(const spdlog::details::log_msg &msg) override
    {
        m_lines << QString::fromUtf8(msg.payload.data(), qsizetype(msg.payload.size()));
    }
    void flush_() override {}

private:
    QStringList m_lines;
};

struct Shown {
    QString title;
    QString text;
    int durationMs;
    // Lets whole lists of notifications be compared in one check.
    bool operator==(const Shown &) const = default;
};

class RecordingNotifier : public NativeNotifier {
public:
    void Show(const QString &title, const QString &text, int durationMs) override { shown.append({title, text, durationMs}); }
    QList<Shown> shown;
};

class RecordingCards : public NotificationManager {
public:
    void Show(const QString &, const QString &content, NoticeKind kind, int expirationMs) override
    {
        EXPECT_EQ(kind, NoticeKind::Information);
        // The title is dropped and stored as an empty string, since the tests look only at the
        // text and the duration.
        cards.append({QString(), content, expirationMs});
    }
    QList<Shown> cards;
};

LirretClientLoginResultVo user(qint64 id, const QString &printerIP, QList<QString> printerHosts = {})
{
    LirretClientLoginResultVo vo;
    vo.userId = id;
    vo.name = QStringLiteral("张三");
    vo.printerIP = printerIP;
    // Without hosts, printers stays unset, which is not the same as an empty list. The view model
    // then has only printerIP to go by.
    if (!printerHosts.isEmpty()) {
        vo.printers = QList<PrinterItem>();
        for (const QString &host : printerHosts)
            vo.printers->append(PrinterItem(QStringLiteral("P"), host, 0));
    }
    return vo;
}

} // namespace

class PrintHostLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scan folder and log folder inside a temporary home.
        for (const char *folder : {"Documents", ".config", ".local/share"})
            QDir(home.path()).mkpath(QString::fromLatin1(folder));
        documents.emplace(home.path());
        roaming.emplace(TestSupport::AppDataFolder::Roaming, home.path() + "/.config");
        local.emplace(TestSupport::AppDataFolder::Local, home.path() + "/.local/share");
        sink = std::make_shared<MemorySink>();
        previous = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));
        spdlog::set_level(spdlog::level::debug);
        viewModel = std::make_unique<MainViewModel>(MainViewModel::Factories{});
        viewModel->setNativeNotifier(&notifier);
        viewModel->setNotificationManager(&cards);
    }

    void TearDown() override
    {
        // The view model goes first, while the notifier, the cards and the log it was given still
        // exist. The user is global and would otherwise carry over into the next test.
        viewModel.reset();
        GlobalData::UserInfo.reset();
        spdlog::set_default_logger(previous);
    }

    void connectAll(quint16 port)
    {
        viewModel->setPrintHostPort(port);
        bool done = false;
        // The coroutine reads its captures from the lambda object, not from a copy in its own
        // frame. The lambda therefore needs a name and must live until the work is done; calling a
        // temporary would leave dangling references.
        auto run = [&]() -> QCoro::Task<> {
            co_await viewModel->ConnectToServerAsync();
            done = true;
        };
        auto task = run();
        // Keeps the event loop running until the coroutine ends, for at most 20 seconds. A failed
        // ASSERT leaves only this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 20000));
    }

    // First lines of the log entries (a failure's text follows on the lines after).
    QStringList logLines()
    {
        // A one-line entry is kept whole. A longer one gives its first line without that line's
        // last character, so "abc\r\ndef" becomes "abc".
        QStringList first;
        for (const QString &entry : sink->lines())
            first << entry.section('\n', 0, 0).chopped(entry.contains('\n') ? 1 : 0);
        return first;
    }

    QTemporaryDir home;
    std::optional<TestSupport::MovedDocumentsFolder> documents;
    std::optional<TestSupport::MovedAppDataFolder> roaming;
    std::optional<TestSupport::MovedAppDataFolder> local;
    std::shared_ptr<MemorySink> sink;
    std::shared_ptr<spdlog::logger> previous;
    RecordingNotifier notifier;
    RecordingCards cards;
    std::unique_ptr<MainViewModel> viewModel;
};

TEST_F(PrintHostLinks, WhoGetsLinksToWhichHosts)
{
    struct Case {
        const char *name;
        LirretClientLoginResultVo user;
        int clients;
    };
    const QList<Case> cases = {
        {"user id 0", user(0, "127.0.0.1"), 0},
        {"no printerIP, two printers", user(1001, "", {"127.0.0.1", "127.0.0.1"}), 0},
        {"no printers", user(1001, "127.0.0.1"), 1},
        {"two printers on one host", user(1001, "127.0.0.1", {"127.0.0.1", "127.0.0.1"}), 2},
    };
    for (const Case &c : cases) {
        FakeHostProcess host({"--token", QString::fromUtf8(BuildSettings::DmtpVerifyToken)});
        viewModel = std::make_unique<MainViewModel>(MainViewModel::Factories{});
        GlobalData::UserInfo = c.user;
        connectAll(host.port());
        EXPECT_EQ(viewModel->clients().size(), c.clients) << c.name;
        EXPECT_EQ(host.countAtLeast("HANDSHAKE", c.clients), c.clients) << c.name;
        if (c.clients > 0) {
            EXPECT_TRUE(host.lines().filter("HANDSHAKE").first().endsWith(QStringLiteral("metadata=lrrt=a;UserId=1001;UserName=张三")));
        }
    }
    EXPECT_TRUE(logLines().contains("start connect"));
}

TEST_F(PrintHostLinks, SigningInAgainAddsLinksBesideTheEarlierOnes)
{
    FakeHostProcess host({"--token", QString::fromUtf8(BuildSettings::DmtpVerifyToken)});
    GlobalData::UserInfo = user(7, "127.0.0.1");
    connectAll(host.port());
    connectAll(host.port());
    // A second sign-in neither replaces nor closes the first link, so one user on one host now has
    // two.
    ASSERT_EQ(viewModel->clients().size(), 2);
    EXPECT_TRUE(viewModel->clients()[0]->Online());
    EXPECT_TRUE(viewModel->clients()[1]->Online());
    EXPECT_EQ(host.countAtLeast("HANDSHAKE", 2), 2);
}

TEST_F(PrintHostLinks, FailedHostsAreLoggedAndTheNextOneIsStillTried)
{
    FakeHostProcess host({"--token", QString::fromUtf8(BuildSettings::DmtpVerifyToken)});
    // "127.0.0.2" has nobody listening on the port: a socket error, logged only. "bad host"
    // is no usable host text: logged, and the user sees a card.
    GlobalData::UserInfo = user(7, "127.0.0.1", {"127.0.0.2", "bad host", "127.0.0.1"});
    connectAll(host.port());
    // The working host comes last, so its link shows that neither failure ended the loop. The
    // single client also shows that printerIP gets no extra link when printers are listed.
    EXPECT_EQ(viewModel->clients().size(), 1);
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("连接127.0.0.2失败"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("连接扫描仪bad host失败")));
    // Two hosts failed but only one card appeared: the socket error stays in the log.
    ASSERT_EQ(cards.cards.size(), 1);
    EXPECT_EQ(cards.cards[0].text, QStringLiteral("连接扫描仪bad host失败: 不影响打印"));
    EXPECT_EQ(cards.cards[0].durationMs, NotificationManager::DefaultExpirationMs);
}

TEST_F(PrintHostLinks, AWrongTokenIsAFailureWithACard)
{
    // The host answers but expects another token than the client sends. Unlike a port where nobody
    // listens, this refusal is shown to the user.
    FakeHostProcess host({"--token", "WXYZ-other"});
    GlobalData::UserInfo = user(7, "127.0.0.1");
    connectAll(host.port());
    EXPECT_TRUE(viewModel->clients().isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("连接扫描仪127.0.0.1失败"))) << logLines().join("|").toStdString();
    EXPECT_EQ(cards.cards.size(), 1);
}

TEST_F(PrintHostLinks, TextMessagesAndScansReachTheUser)
{
    FakeHostProcess host({"--token", QString::fromUtf8(BuildSettings::DmtpVerifyToken)});
    GlobalData::UserInfo = user(7, "127.0.0.1");
    connectAll(host.port());
    ASSERT_EQ(viewModel->clients().size(), 1);

    host.command("text 100 hello");
    ASSERT_TRUE(TestSupport::runUntil([&] { return !cards.cards.isEmpty(); }));
    EXPECT_TRUE(logLines().contains(QStringLiteral("收到服务器回信，内容：hello")));
    EXPECT_EQ(notifier.shown, (QList<Shown>{{QStringLiteral("提醒"), "hello", 15000}}));
    EXPECT_EQ(cards.cards[0].text, "hello");

    QTemporaryDir source;
    QFile scan(source.filePath("scan001.pdf"));
    scan.open(QIODevice::WriteOnly);
    scan.write("%PDF-");
    scan.close();
    host.command("smallpush " + FakeHostProcess::file(scan.fileName()) + " D:\\Scans\\scan001.pdf");
    ASSERT_TRUE(TestSupport::runUntil([&] { return notifier.shown.size() == 2; }));
    EXPECT_EQ(notifier.shown[1], (Shown{QStringLiteral("提醒"), QStringLiteral("收到新的扫描文件啦"), 15000}));
    EXPECT_TRUE(QFile::exists(home.path() + "/Documents/TamSel/scan001.pdf"));
    // The file-received line is written on the link's own thread, so it may land just after
    // the notification.
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return logLines().contains(QStringLiteral("OnFileReceived: scan001.pdf")); }))
        << logLines().join("|").toStdString();
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("OnFilePluginComplete: 文件传输完成")));
    // The link's own lines go to its own log, not the application's.
    EXPECT_FALSE(lines.contains(QStringLiteral("连接成功")));
    const QStringList own = QDir(home.path() + "/.local/share/CorvaneTamSel/Logs").entryList({"dmtp-*.log"});
    ASSERT_EQ(own.size(), 1);
    QFile ownLog(home.path() + "/.local/share/CorvaneTamSel/Logs/" + own[0]);
    ownLog.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(ownLog.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[INF] 连接成功")));
    EXPECT_TRUE(text.contains(QStringLiteral("请求Push文件，类型=SmallPush，文件名=scan001.pdf")));
}

// The three answers are true for a link that replied, no value for "wait longer" and false for
// "reconnect". A reply counts however old the last contact is. Without one the limit is inclusive:
// 2999 ms still waits, 3000 ms reconnects. The current time is passed in, so the limit can be
// checked to the millisecond without sleeping.
TEST(PrintHostLinkCheck, AnUnansweredPingReconnectsOnlyAfterThreeQuietSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(MainViewModel::linkVerdict(true, now.addSecs(-60), now), std::optional<bool>(true));
    EXPECT_EQ(MainViewModel::linkVerdict(false, now.addMSecs(-2000), now), std::nullopt);
    EXPECT_EQ(MainViewModel::linkVerdict(false, now.addMSecs(-2999), now), std::nullopt);
    EXPECT_EQ(MainViewModel::linkVerdict(false, now.addMSecs(-3000), now), std::optional<bool>(false));
    EXPECT_EQ(MainViewModel::linkVerdict(false, now.addSecs(-30), now), std::optional<bool>(false));
    // Instants, not wall-clock texts: a local time of the same instant decides the same.
    EXPECT_EQ(MainViewModel::linkVerdict(false, now.addMSecs(-3000).toLocalTime(), now), std::optional<bool>(false));
}
