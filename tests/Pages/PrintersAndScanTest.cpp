// The printers page (rows, share-host opening, repairs) and the scan page, with the shell faked.
#include "ApiTestSupport.h"
#include "GlobalData.h"
#include "PagesTestSupport.h"
#include "TestSupport.h"
#include "ViewModels/PrintersViewViewModel.h"
#include "ViewModels/ScanViewViewModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PagesTest;

namespace {

const QString Toast = QStringLiteral("Toast");
const QString OpenedText = QStringLiteral("请在打开的窗口双击打印机");
const QString NoHostText = QStringLiteral("抱歉，未能自动打开打印机");

class PrintersPage : public ::testing::Test {
protected:
    void TearDown() override { GlobalData::UserInfo.reset(); }

    std::unique_ptr<PrintersViewViewModel> makePage()
    {
        return std::make_unique<PrintersViewViewModel>(launcher, repairs);
    }

    FakeLauncher launcher;
    PrinterRepairs repairs{
        [this]() -> QCoro::Task<bool> { ++guestAuthRuns; co_return true; },
        [this]() -> QCoro::Task<QString> { co_return extendErrorText; },
        [this]() -> QCoro::Task<QString> { co_return rpcText; },
    };
    int guestAuthRuns = 0;
    QString extendErrorText;
    QString rpcText;
};

TEST_F(PrintersPage, ShowsTheUsersPrintersAsNewRowsOrTheSampleList)
{
    const QList<PrinterItem> samples = PrinterItem::Printers();
    ASSERT_EQ(samples.size(), 3);
    struct Case {
        const char *name;
        std::optional<QList<PrinterItem>> printers;
        bool signedIn;
        QList<PrinterItem> expected;
    } cases[] = {
        {"signed out", std::nullopt, false, samples},
        {"no printer list", std::nullopt, true, samples},
        {"an empty printer list", QList<PrinterItem>{}, true, samples},
        {"two printers, one already added",
         QList<PrinterItem>{{QStringLiteral("HP M428"), QStringLiteral("10.0.0.5"), 1},
                            {QStringLiteral("Ricoh C4504"), QStringLiteral("10.0.0.6"), 0}},
         true,
         {{QStringLiteral("HP M428"), QStringLiteral("10.0.0.5"), 0},
          {QStringLiteral("Ricoh C4504"), QStringLiteral("10.0.0.6"), 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalData::UserInfo.reset();
        if (c.signedIn) {
            LirretClientLoginResultVo user;
            user.token = QStringLiteral("t");
            user.printers = c.printers;
            GlobalData::UserInfo = user;
        }
        const auto page = makePage();
        EXPECT_EQ(page->Printers(), c.expected);
        const QVariantList rows = page->PrintersForView();
        ASSERT_EQ(rows.size(), c.expected.size());
        EXPECT_EQ(rows[0].toMap()[QStringLiteral("NameAndIP")], c.expected[0].NameAndIP);
        EXPECT_EQ(rows[0].toMap()[QStringLiteral("Status")], c.expected[0].Status);
    }
    EXPECT_EQ(PrinterItem(QStringLiteral("HP M428"), QStringLiteral("10.0.0.5"), 0).NameAndIP,
              QStringLiteral("\\\\10.0.0.5\\HP M428"));
}

TEST_F(PrintersPage, AddOpensOnlyAPlainHostOfTheSharePath)
{
    struct Case {
        QString path;
        QString host; // empty: nothing may be opened
    } cases[] = {
        {QStringLiteral("\\\\10.0.0.5\\HP M428"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("\\\\print-host_01.corp\\HP"), QStringLiteral("print-host_01.corp")},
        {QStringLiteral("\\\\fe80::1\\HP"), QStringLiteral("fe80::1")},
        {QStringLiteral("\\\\10.0.0.5"), {}},                // no backslash after the host
        {QStringLiteral("Ricoh MP C4504 PCL 6"), {}},        // the view button's printer name
        {QStringLiteral("\\\\\\HP"), {}},                    // no host at all
        {QStringLiteral("\\\\10.0.0 5\\HP"), {}},            // a space
        {QStringLiteral("\\\\10.0.0.5\"&calc\\HP"), {}},     // a quote
        {QStringLiteral("\\\\10.0.0.5/../x\\HP"), {}},       // a slash
        {QStringLiteral("\\\\fe80::1%eth0\\HP"), {}},        // a scope suffix
        {QStringLiteral("\\\\主机\\HP"), {}},                // no plain host name
        // The pattern holds to the very end: a final line feed is no part of a host name.
        {QStringLiteral("\\\\10.0.0.5\n\\HP"), {}},
        {QStringLiteral("\\\\fe80::1\n\\HP"), {}},
        {QStringLiteral("\\\\ fe80::1\\HP"), {}},              // white space the address parser would drop
        {QStringLiteral("\\\\10.0.0.5\\HP\x01"), {}},         // a control character anywhere
        {QStringLiteral("\\\\\tprint-host\\HP"), {}},
    };
    std::vector<QCoro::Task<>> waits;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        launcher.opened.clear();
        const auto page = makePage();
        BusRecorder bus({Toast});
        // What a press does happens before its one-second wait, which runs on meanwhile.
        waits.push_back(page->TryAddPrinter(c.path));
        EXPECT_EQ(page->lastClickedPrinterIp(), c.host);
        if (c.host.isEmpty()) {
            EXPECT_TRUE(launcher.opened.isEmpty());
            EXPECT_EQ(bus.of(Toast), QStringList{NoHostText});
        } else {
            EXPECT_EQ(launcher.opened, QStringList{QStringLiteral("\\\\") + c.host});
            EXPECT_EQ(bus.of(Toast), QStringList{OpenedText});
        }
    }
    for (QCoro::Task<> &wait : waits)
        ApiTest::run(std::move(wait));
}

TEST_F(PrintersPage, AShellFailureIsToldAndLoggedBeforeTheUsualHint)
{
    launcher.openFailure = QStringLiteral("找不到网络路径。");
    const auto page = makePage();
    BusRecorder bus({Toast});
    ApiTest::LogCapture log;
    ApiTest::run(page->TryAddPrinter(QStringLiteral("\\\\10.0.0.5\\HP")));
    EXPECT_EQ(bus.of(Toast), (QStringList{QStringLiteral("打开打印机失败，请检查防火墙: 找不到网络路径。"), OpenedText}));
    EXPECT_EQ(log.count("error|Failed open printer folder"), 1) << log.all();
    EXPECT_EQ(page->lastClickedPrinterIp(), QStringLiteral("10.0.0.5"));
}

// A failure the pages tell is the system's own text; without one, its code.
TEST(ShellLauncherTest, ASystemErrorIsToldInTheSystemsWords)
{
    EXPECT_EQ(ShellLauncher::describe({53, "找不到网络路径。\r\n"}), QStringLiteral("找不到网络路径。"));
    EXPECT_EQ(ShellLauncher::describe({1155, ""}), QStringLiteral("系统错误 1155"));
}

TEST_F(PrintersPage, TheAddButtonsStayDisabledForASecondAfterAPress)
{
    const auto page = makePage();
    QElapsedTimer clock;
    clock.start();
    page->AddPrinter()->execute(QStringLiteral("\\\\10.0.0.5\\HP"));
    EXPECT_FALSE(page->AddPrinter()->canExecute());
    EXPECT_TRUE(page->Fix0x709()->canExecute()); // the other buttons stay usable
    page->AddPrinter()->execute(QStringLiteral("\\\\10.0.0.6\\HP"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return page->AddPrinter()->canExecute(); }));
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(launcher.opened, QStringList{QStringLiteral("\\\\10.0.0.5")});
}

TEST_F(PrintersPage, TheGuestCredentialNeedsAClickedHostAndTellsADeclinedApproval)
{
    struct Case {
        const char *name;
        QString clicked; // empty: no add press first
        ShellLauncher::ElevatedStart result;
        QStringList started;
        QStringList toasts;
    } cases[] = {
        {"fresh page", {}, ShellLauncher::ElevatedStart::Started, {}, {QStringLiteral("请先点击一下添加按钮")}},
        {"last press gave no host", QStringLiteral("\\\\10.0.0.5"), ShellLauncher::ElevatedStart::Started, {},
         {QStringLiteral("请先点击一下添加按钮")}},
        {"approved", QStringLiteral("\\\\10.0.0.5\\HP"), ShellLauncher::ElevatedStart::Started,
         {QStringLiteral("cmdkey /add:10.0.0.5 /user:Guest /pass:\"\"")}, {}},
        {"declined", QStringLiteral("\\\\10.0.0.5\\HP"), ShellLauncher::ElevatedStart::Declined,
         {QStringLiteral("cmdkey /add:10.0.0.5 /user:Guest /pass:\"\"")},
         {QStringLiteral("需要管理员权限才能保存网络凭据。操作已取消。")}},
        {"could not start", QStringLiteral("\\\\10.0.0.5\\HP"), ShellLauncher::ElevatedStart::Failed,
         {QStringLiteral("cmdkey /add:10.0.0.5 /user:Guest /pass:\"\"")}, {QStringLiteral("操作失败: 系统找不到指定的文件。")}},
    };
    std::vector<QCoro::Task<>> waits;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        launcher.started.clear();
        launcher.elevatedResult = c.result;
        const auto page = makePage();
        if (!c.clicked.isEmpty())
            waits.push_back(page->TryAddPrinter(c.clicked));
        BusRecorder bus({Toast});
        page->Fix0x709()->execute();
        EXPECT_EQ(launcher.started, c.started);
        EXPECT_EQ(bus.of(Toast), c.toasts);
    }
    for (QCoro::Task<> &wait : waits)
        ApiTest::run(std::move(wait));
}

TEST_F(PrintersPage, RepairsShowTheirTextOnlyWhenThereIsOne)
{
    const auto page = makePage();
    struct Case {
        const char *name;
        QString text;
        QStringList toasts;
    } cases[] = {
        {"a result text", QStringLiteral("修复成功！"), {QStringLiteral("修复成功！")}},
        {"blank", QStringLiteral("  "), {}},
        {"none", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        extendErrorText = c.text;
        rpcText = c.text;
        BusRecorder bus({Toast});
        ApiTest::run(page->FixExtendError()->executeAsync());
        ApiTest::run(page->Fix0xbcPrinterNotFound()->executeAsync());
        EXPECT_EQ(bus.of(Toast), c.toasts + c.toasts);
    }
    BusRecorder bus({Toast});
    ApiTest::run(page->FixGroupPolicy()->executeAsync());
    EXPECT_EQ(guestAuthRuns, 1);
    EXPECT_TRUE(bus.of(Toast).isEmpty()); // that repair speaks for itself
}

TEST(ScanPage, OpensTheScanFolderCreatingItFirst)
{
    QTemporaryDir documents;
    const QString folder = QDir(documents.path()).filePath(QStringLiteral("TamSel"));
    FakeLauncher launcher;
    ScanViewViewModel page(launcher, folder);
    EXPECT_TRUE(page.ShowWindowsShortcut());
    page.OpenFolder()->execute();
    page.OpenFolder()->execute();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(launcher.opened, QStringList(2, QDir::toNativeSeparators(folder)));
    EXPECT_EQ(ScanViewViewModel::defaultScanFolder().section(QLatin1Char('/'), -1), QStringLiteral("TamSel"));
}

TEST(ScanPage, AFolderThatCannotBeMadeOrOpenedIsTold)
{
    QTemporaryDir documents;
    QFile blocker(QDir(documents.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeLauncher launcher;
    BusRecorder bus({Toast});
    const QString unreachableFolder = blocker.fileName() + QStringLiteral("/TamSel");
    ScanViewViewModel unreachable(launcher, unreachableFolder);
    unreachable.OpenFolder()->execute();
    EXPECT_TRUE(launcher.opened.isEmpty());
    launcher.openFailure = QStringLiteral("找不到应用程序");
    ScanViewViewModel unopened(launcher, QDir(documents.path()).filePath(QStringLiteral("TamSel")));
    unopened.OpenFolder()->execute();
    // Every word of ours is Chinese; the rest is the folder's path and the system's own text.
    EXPECT_EQ(bus.of(Toast), (QStringList{QStringLiteral("无法打开扫描文件夹: 无法创建文件夹 ") +
                                              QDir::toNativeSeparators(unreachableFolder),
                                          QStringLiteral("无法打开扫描文件夹: 找不到应用程序")}));
}

} // namespace
