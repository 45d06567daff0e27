#include "Client/TcpDmtpClient.h"
#include "FakeHostProcess.h"
#include "FileReceivedPluginEventArgs.h"
#include "FileTransfer/DmtpFileTransferFeature.h"
#include "MyFilePlugin.h"
#include "ScanFileNames.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace Dmtp;

namespace {

class RecordingLogger : public DmtpLogger {
public:
    void log(LogLevel, const QString &text) override
    {
        // A link may log from its own thread while a test reads, so both sides take the lock and
        // lines() returns a copy.
        QMutexLocker lock(&m_mutex);
        m_lines << text;
    }
    QStringList lines()
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    QMutex m_mutex;
    QStringList m_lines;
};

RemoteFileInfo sent(const QString &name)
{
    RemoteFileInfo info;
    info.Name = name;
    info.Length = 5;
    return info;
}

// The folder must already exist, as opening the file does not create it. The content is written
// out when the QFile is destroyed at the end.
void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("old");
}

} // namespace

TEST(ScanFileNames, BareNameKeepsOnlyTheLastComponent)
{
    // Both slashes separate parts on every system, because a Windows host sends backslashes to a
    // client that may run on Linux. "a/b\c/x.pdf" gives "x.pdf". A trailing slash, "." and ".."
    // leave nothing, so the result can never point to a folder above.
    const QList<QPair<QString, QString>> cases = {
        {"scan001.pdf", "scan001.pdf"},
        {"D:\\Scans\\x.pdf", "x.pdf"},
        {"C:\\x.pdf", "x.pdf"},
        {"../../etc/x.pdf", "x.pdf"},
        {"..\\..\\x.pdf", "x.pdf"},
        {"/abs/x.pdf", "x.pdf"},
        {"\\\\server\\share\\x.pdf", "x.pdf"},
        {"a/b\\c/x.pdf", "x.pdf"},
        {QStringLiteral("扫描/文件.pdf"), QStringLiteral("文件.pdf")},
        {"", ""},
        {"/", ""},
        {"\\\\", ""},
        {"folder/", ""},
        {"..", ""},
        {"a/..", ""},
        {"a\\.", ""},
    };
    for (const auto &[name, bare] : cases)
        EXPECT_EQ(ScanFileNames::bareName(name), bare) << name.toStdString();
}

TEST(ScanFileNames, BareNameIsOneThatEveryFileSystemHolds)
{
    const QString longStem(300, QLatin1Char('a'));
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("report.pdf") + QChar(0), "report.pdf"},
        {QStringLiteral("rep") + QChar(0) + QStringLiteral("ort.pdf"), "report.pdf"},
        {"a\r\nb\t.pdf", "ab.pdf"},
        {"\x1b[31mred.pdf", "[31mred.pdf"},
        {QStringLiteral("x") + QChar(0x7f) + QChar(0x85) + QStringLiteral(".pdf"), "x.pdf"},
        {"a<b>c:d\"e|f?g*h.pdf", "a_b_c_d_e_f_g_h.pdf"},
        {"C:report.pdf", "C_report.pdf"},
        {"report.pdf:stream", "report.pdf_stream"},
        {"report.pdf.", "report.pdf"},
        {"report.pdf . . ", "report.pdf"},
        {" lead.pdf", " lead.pdf"},
        {"CON", "_CON"},
        {"con.pdf", "_con.pdf"},
        {"Nul.tar.gz", "_Nul.tar.gz"},
        {"PRN .txt", "_PRN .txt"},
        {"aux.", "_aux"},
        {"COM1", "_COM1"},
        {"lpt9.pdf", "_lpt9.pdf"},
        {"COM0.pdf", "COM0.pdf"},
        {"LPT10.pdf", "LPT10.pdf"},
        {"CONSOLE.pdf", "CONSOLE.pdf"},
        {"scan-con.pdf", "scan-con.pdf"},
        {"dir/NUL", "_NUL"},
        {QStringLiteral("扫描.pdf"), QStringLiteral("扫描.pdf")},
        {longStem + ".pdf", QString(ScanFileNames::MaxNameBytes - 4, QLatin1Char('a')) + ".pdf"},
        {QString(QChar(0)), ""},
        {" . ", ""},
        {"...", ""},
        {"a/\r\n", ""},
        {QStringLiteral("..") + QChar(0), ""},
    };
    for (const auto &[name, bare] : cases)
        EXPECT_EQ(ScanFileNames::bareName(name), bare) << name.toStdString();
    // A long name of characters beyond ASCII is cut on a character boundary.
    const QString wide = ScanFileNames::bareName(QString(150, QChar(0x6587)) + QStringLiteral("😀.pdf"));
    EXPECT_LE(wide.toUtf8().size(), ScanFileNames::MaxNameBytes);
    EXPECT_TRUE(wide.endsWith(".pdf"));
    EXPECT_FALSE(wide.contains(QChar(0xfffd)));
    EXPECT_EQ(QString::fromUtf8(wide.toUtf8()), wide);
    // A cut that ends in dots or spaces loses them too.
    EXPECT_EQ(ScanFileNames::bareName(QString(ScanFileNames::MaxNameBytes - 1, QLatin1Char('a')) + QStringLiteral(" bbbb")),
              QString(ScanFileNames::MaxNameBytes - 1, QLatin1Char('a')));
    // A name as long as a frame can carry is cut at once.
    EXPECT_EQ(ScanFileNames::bareName(QString(5'000'000, QChar(0x6587))).toUtf8().size(), ScanFileNames::MaxNameBytes - 2);
}

TEST(ScanFileNames, FreeNameCountsUpPastTakenNames)
{
    const QStringList taken = {"scan.pdf", "scan (1).pdf", "notes", ".profile", "a.tar.gz"};
    const auto isTaken = [&](const QString &n) { return taken.contains(n); };
    // The number goes before the last dot, so "a.tar.gz" becomes "a.tar (1).gz". A leading dot
    // does not start an extension, which is why ".profile" gets its number at the end. For
    // "scan.pdf" the first try, "scan (1).pdf", is taken too, so it ends at 2.
    const QList<QPair<QString, QString>> cases = {
        {"new.pdf", "new.pdf"},
        {"scan.pdf", "scan (2).pdf"},
        {"notes", "notes (1)"},
        {".profile", ".profile (1)"},
        {"a.tar.gz", "a.tar (1).gz"},
    };
    for (const auto &[name, free] : cases)
        EXPECT_EQ(ScanFileNames::freeName(name, isTaken), free) << name.toStdString();
}

class ScanPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        scanFolder = QDir(root.path()).filePath("Documents/TamSel");
        plugins = std::make_unique<DmtpPluginManager>(logger);
        plugin = plugins->Add<MyFilePlugin>(scanFolder);
        plugins->Add(MyFilePlugin::Key, [this](DmtpPlugin *sender, PluginEventArgs &e) {
            EXPECT_EQ(sender, plugin.get());
            // The handler receives only the base type. The cast relies on events raised under
            // MyFilePlugin::Key carrying this argument class.
            received << static_cast<FileReceivedPluginEventArgs &>(e).FileName;
        });
        // Both counters are added after the plugin, so they run only when the plugin hands the
        // event on.
        plugins->AddTransferring([this](TcpDmtpClient &, FileTransferringEventArgs &e) { ++passedOn; e.InvokeNext(); });
        plugins->AddTransferred([this](TcpDmtpClient &, FileTransferredEventArgs &e) { ++passedOn; e.InvokeNext(); });
    }

    FileTransferringEventArgs ask(TransferType type, const QString &name, const QString &resource = {})
    {
        FileTransferringEventArgs e;
        e.TransferType = type;
        // Only a null name leaves FileInfo unset, as for a pull, which names a ResourcePath
        // instead. An empty but non-null name such as QString("") still counts as a push with file
        // information.
        if (!name.isNull())
            e.FileInfo = sent(name);
        e.ResourcePath = resource;
        // Starts as the raw sent name, so a test can see whether the plugin replaced it.
        e.SavePath = name;
        plugins->RaiseTransferring(client, e);
        return e;
    }

    void tell(TransferType type, const QString &name, Result result)
    {
        FileTransferredEventArgs e;
        e.TransferType = type;
        e.FileInfo = sent(name);
        e.Result = result;
        plugins->RaiseTransferred(client, e);
    }

    QTemporaryDir root;
    QString scanFolder;
    // Created with the fixture object, before SetUp hands it to the plugin manager.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<DmtpPluginManager> plugins;
    std::shared_ptr<MyFilePlugin> plugin;
    TcpDmtpClient client;
    QStringList received;
    int passedOn = 0;
};

TEST_F(ScanPlugin, PushesGoIntoTheScanFolderUnderTheirBareName)
{
    struct Case { QString sentName; QString savedAs; };
    const QList<Case> cases = {
        {"scan001.pdf", "scan001.pdf"},
        {"D:\\Scans\\x.pdf", "x.pdf"},
        {"..\\..\\..\\Windows\\y.pdf", "y.pdf"},
        {"C:/Users/z.pdf", "z.pdf"},
    };
    for (const Case &c : cases) {
        // Both kinds of push get the same path for the same name because asking creates no file,
        // so the name is still free the second time.
        for (TransferType type : {TransferType::Push, TransferType::SmallPush}) {
            const FileTransferringEventArgs e = ask(type, c.sentName);
            EXPECT_TRUE(e.IsPermitOperation) << c.sentName.toStdString();
            EXPECT_EQ(e.SavePath, QDir(scanFolder).filePath(c.savedAs)) << c.sentName.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(scanFolder).isDir());
    EXPECT_EQ(logger->lines().first(), QStringLiteral("请求Push文件，类型=Push，文件名=scan001.pdf"));
    EXPECT_EQ(logger->lines()[1], QStringLiteral("请求Push文件，类型=SmallPush，文件名=scan001.pdf"));
    // Four names times two kinds of push.
    EXPECT_EQ(passedOn, 8);
}

TEST_F(ScanPlugin, NamesWithNothingLeftAndPullsAreRefused)
{
    for (const QString &name : {QString(""), QString("/"), QString("a\\.."), QString("..")}) {
        const FileTransferringEventArgs e = ask(TransferType::Push, name);
        EXPECT_FALSE(e.IsPermitOperation) << name.toStdString();
    }
    // The scan folder is made only for an accepted push, so refusals leave nothing on disk.
    EXPECT_FALSE(QFileInfo::exists(scanFolder));
    for (TransferType type : {TransferType::Pull, TransferType::SmallPull})
        EXPECT_FALSE(ask(type, QString(), "C:\\secret.txt").IsPermitOperation);
    // A pull has no file information, so the log shows the requested resource path as the name.
    EXPECT_EQ(logger->lines().last(), QStringLiteral("请求Pull文件，类型=SmallPull，文件名=C:\\secret.txt"));
    // Four pushes and two pulls: a refusal is still passed on to the next handler.
    EXPECT_EQ(passedOn, 6);
}

TEST_F(ScanPlugin, AnEarlierScanIsNeverReplaced)
{
    QDir().mkpath(scanFolder);
    touch(QDir(scanFolder).filePath("scan.pdf"));
    touch(QDir(scanFolder).filePath("scan (1).pdf.dmtpfile")); // another link is writing it
    // "scan.pdf" is there, and "scan (1).pdf" counts as taken through its unfinished ".dmtpfile",
    // so 2 is the first free number. Without that check two links could write to the same file.
    EXPECT_EQ(ask(TransferType::Push, "scan.pdf").SavePath, QDir(scanFolder).filePath("scan (2).pdf"));
}

// Two links asking for the same name at the same moment, before either has made a file.
TEST_F(ScanPlugin, ANameStillArrivingOnOneLinkIsNotGivenToAnother)
{
    DmtpPluginManager otherLink(logger);
    const auto otherPlugin = otherLink.Add<MyFilePlugin>(scanFolder);
    const auto askOther = [&](const QString &name) {
        FileTransferringEventArgs e;
        e.TransferType = TransferType::SmallPush;
        e.FileInfo = sent(name);
        otherLink.RaiseTransferring(client, e);
        return e;
    };
    FileTransferringEventArgs first = ask(TransferType::Push, "scan.pdf");
    EXPECT_EQ(first.SavePath, QDir(scanFolder).filePath("scan.pdf"));
    const FileTransferringEventArgs second = askOther("scan.pdf");
    EXPECT_EQ(second.SavePath, QDir(scanFolder).filePath("scan (1).pdf"));
    // Case does not tell names apart, as on Windows.
    EXPECT_EQ(askOther("SCAN.PDF").SavePath, QDir(scanFolder).filePath("SCAN (2).PDF"));
    // The first transfer ended without a file: its name is free again.
    first.Reservation.reset();
    EXPECT_EQ(askOther("scan.pdf").SavePath, QDir(scanFolder).filePath("scan.pdf"));
}

TEST_F(ScanPlugin, OnlyASuccessfulPushIsAnnounced)
{
    QSignalSpy onLog(plugin.get(), &MyFilePlugin::OnLog);
    tell(TransferType::Push, "scan001.pdf", Result::success());
    tell(TransferType::SmallPush, "b.pdf", {ResultCode::Exception, "disk full"});
    tell(TransferType::Push, "c.pdf", {ResultCode::Canceled, QStringLiteral("操作已被取消。")});
    tell(TransferType::SmallPull, "", {ResultCode::Error, QStringLiteral("远程终端拒绝该操作，反馈信息：。")});

    // Of the four results, only the successful push raises the signal and the received event. The
    // failed, canceled and pull results are logged and passed on, nothing more.
    ASSERT_EQ(onLog.size(), 1);
    EXPECT_EQ(onLog[0][0].toString(), QStringLiteral("文件传输完成"));
    EXPECT_EQ(received, QStringList{"scan001.pdf"});
    EXPECT_EQ(passedOn, 4);
    EXPECT_EQ(logger->lines()[0], QStringLiteral("结束Push文件，类型=Push，文件名=scan001.pdf，结果=类型：Success，信息：操作成功。"));
    EXPECT_EQ(logger->lines()[1], QStringLiteral("结束Push文件，类型=SmallPush，文件名=b.pdf，结果=类型：Exception，信息：disk full"));
    EXPECT_TRUE(logger->lines()[3].startsWith(QStringLiteral("结束Pull文件，类型=SmallPull，文件名=，结果=类型：Error")));
}

TEST_F(ScanPlugin, TransferMetadataGoesToStandardOutput)
{
    std::ostringstream captured;
    std::streambuf *previous = std::cout.rdbuf(captured.rdbuf());
    FileTransferringEventArgs with;
    with.TransferType = TransferType::Push;
    with.FileInfo = sent("a.pdf");
    with.Metadata = {{"job", "42"}, {QStringLiteral("用户"), QStringLiteral("张三")}, {"x\ny", "\x1b[2J"}};
    plugins->RaiseTransferring(client, with);
    const std::string withMetadata = captured.str();
    captured.str({});
    ask(TransferType::Push, "b.pdf");
    std::cout.rdbuf(previous);
    EXPECT_EQ(withMetadata, "Key=job,Value=42\nKey=用户,Value=张三\nKey=x\\ny,Value=\\x1b[2J\n");
    EXPECT_EQ(captured.str(), "");
}

TEST_F(ScanPlugin, RoutesArePermittedAndLogged)
{
    PackageRouterEventArgs e;
    e.RouteType = "pushfile";
    plugins->RaiseRouting(client, e);
    EXPECT_TRUE(e.IsPermitOperation);
    EXPECT_EQ(logger->lines(), QStringList{QStringLiteral("路由类型：pushfile")});
}

// Through a real link: a host that pushes the same name twice leaves two scans.
TEST(ScanPluginOverALink, RepeatedNamesBecomeNumberedFiles)
{
    QTemporaryDir root;
    const QString scanFolder = QDir(root.path()).filePath("TamSel");
    QTemporaryDir source;
    {
        QFile f(source.filePath("scan.pdf"));
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1");
    }
    FakeHostProcess host({"--section-size", "4"});
    TcpDmtpClient client;
    std::shared_ptr<MyFilePlugin> plugin;
    client.Setup(DmtpConfig()
                     .SetRemoteIPHost(host.hostAndPort())
                     .SetVerifyToken("abcd")
                     .SetLogger(std::make_shared<RecordingLogger>())
                     .ConfigurePlugins([&](DmtpPluginManager &p) {
                         p.Add<DmtpFileTransferFeature>();
                         plugin = p.Add<MyFilePlugin>(scanFolder);
                     }));
    QFuture<ConnectResult> connected = client.ConnectAsync();
    ASSERT_TRUE(TestSupport::runUntil([&] { return connected.isFinished(); }));
    ASSERT_TRUE(connected.result().ok());
    QSignalSpy onLog(plugin.get(), &MyFilePlugin::OnLog);

    host.command("push " + FakeHostProcess::file(source.filePath("scan.pdf")) + " D:\\Scans\\scan.pdf");
    EXPECT_TRUE(host.waitFor("PUSH-RESULT").contains("status=1"));
    host.command("smallpush " + FakeHostProcess::file(source.filePath("scan.pdf")) + " scan.pdf");
    EXPECT_TRUE(host.waitFor("SMALLPUSH-RESULT").contains("status=1"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return onLog.size() == 2; }));
    EXPECT_EQ(QDir(scanFolder).entryList(QDir::Files), (QStringList{"scan (1).pdf", "scan.pdf"}));
}

// Through a real link: names made to reach an existing scan (a NUL that the file system API
// cuts, a trailing dot that Windows drops, characters it forbids) land beside it instead.
TEST(ScanPluginOverALink, HostileNamesNeverChangeAnExistingFile)
{
    QTemporaryDir root;
    const QString scanFolder = QDir(root.path()).filePath("TamSel");
    QDir().mkpath(scanFolder);
    const QString existing = QDir(scanFolder).filePath("report.pdf");
    touch(existing);
    QTemporaryDir source;
    {
        QFile f(source.filePath("new.pdf"));
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-new");
    }
    FakeHostProcess host({"--section-size", "4"});
    TcpDmtpClient client;
    client.Setup(DmtpConfig()
                     .SetRemoteIPHost(host.hostAndPort())
                     .SetVerifyToken("abcd")
                     .SetLogger(std::make_shared<RecordingLogger>())
                     .ConfigurePlugins([&](DmtpPluginManager &p) {
                         p.Add<DmtpFileTransferFeature>();
                         p.Add<MyFilePlugin>(scanFolder);
                     }));
    QFuture<ConnectResult> connected = client.ConnectAsync();
    ASSERT_TRUE(TestSupport::runUntil([&] { return connected.isFinished(); }));
    ASSERT_TRUE(connected.result().ok());

    const QStringList hostileNames = {"report.pdf%00", "report.pdf.", "report.pdf%20", "report.pdf%0D%0A", "..%2Freport.pdf%00"};
    int pushes = 0;
    for (const QString &name : hostileNames) {
        for (const char *verb : {"push", "smallpush"}) {
            host.command(QStringLiteral("%1 %2 report.pdf %3").arg(QLatin1String(verb), FakeHostProcess::file(source.filePath("new.pdf")), name));
            const QString result = host.waitFor(QLatin1String(verb) == QLatin1String("push") ? "PUSH-RESULT" : "SMALLPUSH-RESULT");
            EXPECT_TRUE(result.contains("status=1")) << name.toStdString() << " " << verb << ": " << result.toStdString();
            ++pushes;
        }
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    const QStringList files = QDir(scanFolder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), pushes + 1) << files.join(", ").toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("report (%1).pdf").arg(pushes)));
}
