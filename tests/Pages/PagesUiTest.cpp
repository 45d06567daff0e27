// Each page loaded offscreen through the view locator, in a window with a toast host, with its
// real view model.
#include "ContrastCheck.h"
#include "Controls/DataGridModel.h"
#include "Controls/QmlTypes.h"
#include "Controls/ToastHostModel.h"
#include "GlobalData.h"
#include "PagesTestSupport.h"
#include "QuickItems.h"
#include "TestSupport.h"
#include "ViewModels/MyDeviceViewViewModel.h"
#include "ViewModels/PendingFileViewViewModel.h"
#include "ViewModels/PrintersViewViewModel.h"
#include "ViewModels/ScanViewViewModel.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace PagesTest;

namespace {

// Test discovery runs this binary outside ctest's environment: it still needs a platform.
const bool platformChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A window like the main window as far as pages are concerned: the content slot and,
// optionally, the window's one toast host.
const QByteArray HostWindow = R"(
import QtQuick
import TamSel
Window {
    id: window
    property var viewModel: null
    property bool withToastHost: true
    readonly property var toastManager: withToastHost ? toasts.model : null
    width: 640; height: 480
    ViewHost { objectName: "contentSlot"; anchors.fill: parent; viewModel: window.viewModel }
    ToastHost { id: toasts }
}
)";

// The page in the main window's own frame: its background, palette and title bar.
const QByteArray ThemedHostWindow = R"(
import QtQuick
import TamSel
TitleBarWindow {
    id: window
    property var viewModel: null
    readonly property var toastManager: toasts.model
    width: 640; height: 530
    ViewHost { objectName: "contentSlot"; anchors.fill: parent; anchors.margins: 12; viewModel: window.viewModel }
    ToastHost { id: toasts }
}
)";

using QuickItems::findAll;

QList<QQuickItem *> visibleOnly(QList<QQuickItem *> items)
{
    items.removeIf([](QQuickItem *item) { return !item->isVisible(); });
    return items;
}

// Every text that a visible item shows.
QStringList visibleTexts(QQuickItem *root)
{
    QStringList texts;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        const QVariant text = item->property("text");
        if (text.metaType().id() == QMetaType::QString && !text.toString().isEmpty())
            texts << text.toString();
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return texts;
}

QStringList accessibleNames(QQuickWindow *window)
{
    QStringList names;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || depth > 64 || node->state().invisible)
            return;
        const QString name = node->text(QAccessible::Name);
        if (!name.isEmpty())
            names << name;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return names;
}

void click(QQuickItem *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
}

// The confirmation of the first row's button.
QObject *confirmPopup(QQuickWindow *window)
{
    QQuickItem *cell = visibleOnly(findAll(window->contentItem(), QStringLiteral("rowConfirm"))).value(0);
    return cell ? cell->findChild<QObject *>(QStringLiteral("rowConfirmPopup")) : nullptr;
}

class PagesUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalData::UserInfo.reset();
        QmlTypes::prepareEngine(engine);
    }
    void TearDown() override
    {
        windows.clear();
        GlobalData::UserInfo.reset();
    }

    // The window showing `viewModel`'s page; its view is ready when this returns.
    QQuickWindow *show(QObject *viewModel, bool withToastHost = true, bool themed = false)
    {
        QQmlComponent component(&engine);
        component.setData(themed ? ThemedHostWindow : HostWindow, QUrl(QStringLiteral("qrc:/PagesUiTest/HostWindow.qml")));
        auto *window = qobject_cast<QQuickWindow *>(
            themed ? component.create()
                   : component.createWithInitialProperties({{QStringLiteral("withToastHost"), withToastHost}}));
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (!window)
            return nullptr;
        windows.emplace_back(window);
        window->setProperty("viewModel", QVariant::fromValue(viewModel));
        window->show();
        EXPECT_TRUE(TestSupport::runUntil([&] { return window->isExposed(); }));
        QQuickItem *slot = findAll(window->contentItem(), QStringLiteral("contentSlot")).value(0);
        EXPECT_TRUE(TestSupport::runUntil([&] { return slot->property("view").value<QQuickItem *>() != nullptr; }));
        // Let the page attach itself and lay its grid out.
        TestSupport::runUntil([] { return false; }, 50);
        EXPECT_TRUE(visibleOnly(findAll(window->contentItem(), QStringLiteral("viewNotFound"))).isEmpty());
        return window;
    }

    static void expectTexts(QQuickWindow *window, const QStringList &expected)
    {
        const QStringList texts = visibleTexts(window->contentItem());
        const QStringList names = accessibleNames(window);
        for (const QString &text : expected) {
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " not shown in: " << texts.join(u'|').toStdString();
            EXPECT_TRUE(names.contains(text)) << text.toStdString() << " has no accessible name";
        }
    }

    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickWindow>> windows;
};

TEST_F(PagesUiTest, PrintersPageShowsTheSampleRowsWithTheirButtonsAndHidesRepairsOffWindows)
{
    FakeLauncher launcher;
    PrintersViewViewModel page(launcher, PrinterRepairs{});
    QQuickWindow *window = show(&page);
    ASSERT_NE(window, nullptr);
    expectTexts(window, {QStringLiteral("打印机列表"), QStringLiteral("打印时别选错哦"), QStringLiteral("名称"),
                         QStringLiteral("操作"), page.Printers().at(0).NameAndIP});

    int added = 0, viewed = 0;
    for (const PrinterItem &printer : page.Printers()) {
        added += printer.Status == 0;
        viewed += printer.Status == 1;
    }
    ASSERT_GT(viewed, 0);
    const QList<QQuickItem *> addButtons = visibleOnly(findAll(window->contentItem(), QStringLiteral("addButton")));
    EXPECT_EQ(addButtons.size(), added);
    EXPECT_EQ(visibleOnly(findAll(window->contentItem(), QStringLiteral("viewButton"))).size(), viewed);
    expectTexts(window, {QStringLiteral("添加"), QStringLiteral("查看")});

    QQuickItem *repairs = findAll(window->contentItem(), QStringLiteral("repairButtons")).value(0);
    ASSERT_NE(repairs, nullptr);
    EXPECT_EQ(repairs->isVisible(), QSysInfo::productType() == u"windows");

    // A press hands the row's share path over and disables every add and view button a second.
    click(addButtons.at(0));
    for (QQuickItem *button : findAll(window->contentItem(), QStringLiteral("addButton")) +
                                  findAll(window->contentItem(), QStringLiteral("viewButton")))
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(launcher.opened.size(), 1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return addButtons.at(0)->isEnabled(); }));
}

TEST_F(PagesUiTest, ScanPageShowsTheHowToAndOpensTheFolder)
{
    QTemporaryDir documents;
    FakeLauncher launcher;
    ScanViewViewModel page(launcher, documents.filePath(QStringLiteral("TamSel")));
    QQuickWindow *window = show(&page);
    ASSERT_NE(window, nullptr);
    expectTexts(window, {QStringLiteral("怎么扫描电子版？"), QStringLiteral("1、登录泊川客户端 ✔"),
                         QStringLiteral("5、等待提示完成后，回到工位，点击下方按钮"), QStringLiteral("打开扫描文件夹"),
                         QStringLiteral("已自动在桌面创建快捷方式“扫描文件夹”")});
    click(findAll(window->contentItem(), QStringLiteral("openFolderButton")).value(0));
    EXPECT_EQ(launcher.opened.size(), 1);

    // Only the third step wraps in a narrow window.
    window->setWidth(260);
    QQuickItem *third = findAll(window->contentItem(), QStringLiteral("wrappingStep")).value(0);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(TestSupport::runUntil([&] { return third->property("lineCount").toInt() > 1; }));
}

TEST_F(PagesUiTest, PendingFilesPageLoadsOnShowAndCancelsBehindItsConfirmation)
{
    BusRecorder bus({QStringLiteral("MustLogin"), QStringLiteral("CancelJob")});
    PendingFileViewViewModel page;
    QQuickWindow *window = show(&page);
    ASSERT_NE(window, nullptr);
    // Shown while nobody is signed in: the load asks for sign-in once.
    EXPECT_EQ(bus.of(QStringLiteral("MustLogin")), QStringList{QStringLiteral("PendingFile")});
    EXPECT_EQ(page.toastManager(), window->property("toastManager").value<ToastHostModel *>());
    expectTexts(window, {QStringLiteral("待打印文件列表"), QStringLiteral("文档名"), QStringLiteral("提交时间"),
                         QStringLiteral("操作"), QStringLiteral("点击打印后，文件没出现在这里？"),
                         QStringLiteral("1、请检查是否选择正确的打印机"), QStringLiteral("2、请检查您的设备是否存在IP地址冲突")});

    // Rows as a fetch hands them over: the grid shows them with the regional date-time form.
    PendingFile file;
    file.Id = 9007199254740993LL;
    file.document = QStringLiteral("季度报告.docx");
    file.SubmitTime = QDateTime(QDate(2026, 12, 21), QTime(9, 15, 2));
    QQuickItem *grid = findAll(window->contentItem(), QStringLiteral("filesGrid")).value(0);
    ASSERT_NE(grid, nullptr);
    grid->setProperty("rows", QVariantList{QVariant::fromValue(file)});
    ASSERT_TRUE(TestSupport::runUntil([&] { return visibleTexts(window->contentItem()).contains(QStringLiteral("季度报告.docx")); }));
    // The general form: the short date, then the time with its seconds.
    const QString date = QLocale().toString(file.SubmitTime.date(), QLocale::ShortFormat);
    const QStringList texts = visibleTexts(window->contentItem());
    EXPECT_TRUE(texts.contains(QStringLiteral("季度报告.docx")));
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(date) +
                                              QStringLiteral(" 0?9:15:02( AM)?$"))).size(), 1)
        << texts.join(u'|').toStdString();

    click(visibleOnly(findAll(window->contentItem(), QStringLiteral("rowConfirmButton"))).value(0));
    expectTexts(window, {QStringLiteral("取消打印")});
    QObject *popup = confirmPopup(window);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(TestSupport::runUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(popup->property("title").toString(), QStringLiteral("确定取消打印吗？"));
    EXPECT_EQ(popup->property("text").toString(), QStringLiteral("此修改将不可逆"));
    EXPECT_TRUE(bus.of(QStringLiteral("CancelJob")).isEmpty());
    ASSERT_TRUE(QMetaObject::invokeMethod(popup, "confirmed"));
    EXPECT_EQ(bus.of(QStringLiteral("CancelJob")), QStringList{QStringLiteral("9007199254740993")});

    // The cancel's attempts run behind the loading mask (nobody signed in: nothing is sent).
    QQuickItem *indicator = findAll(window->contentItem(), QStringLiteral("loadingIndicator")).value(0);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->property("Accessible.name").toString().isEmpty(), true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !page.IsLoading(); }));
    EXPECT_FALSE(indicator->isVisible());
}

TEST_F(PagesUiTest, MyDevicesPageShowsTheUserAndUnlinksBehindItsConfirmation)
{
    LirretClientLoginResultVo user;
    user.name = QStringLiteral("演示用户");
    user.dept = QStringLiteral("研发部");
    user.companyName = QStringLiteral("岚锐演示公司，一家名字很长很长很长很长很长很长很长很长很长的公司");
    GlobalData::UserInfo = user; // no token: the load asks for sign-in and sends nothing
    BusRecorder bus({QStringLiteral("MustLogin"), QStringLiteral("CancelComputer")});
    MyDeviceViewViewModel page;
    // Without a toast host of its own the window gets one, which the next page reuses.
    QQuickWindow *window = show(&page, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(bus.of(QStringLiteral("MustLogin")), QStringList{QStringLiteral("MyDevice")});
    ASSERT_NE(page.toastManager(), nullptr);
    expectTexts(window, {user.companyName, QStringLiteral("演示用户 - 研发部"), QStringLiteral("已关联设备列表"),
                         QStringLiteral("名称"), QStringLiteral("最后一次登录时间"), QStringLiteral("操作")});
    QQuickItem *corp = findAll(window->contentItem(), QStringLiteral("corpName")).value(0);
    ASSERT_NE(corp, nullptr);
    window->setWidth(300);
    EXPECT_TRUE(TestSupport::runUntil([&] { return corp->property("lineCount").toInt() > 1; }));

    auto next = std::make_unique<MyDeviceViewViewModel>();
    QQuickItem *slot = findAll(window->contentItem(), QStringLiteral("contentSlot")).value(0);
    window->setProperty("viewModel", QVariant::fromValue<QObject *>(next.get()));
    ASSERT_TRUE(TestSupport::runUntil([&] { return next->toastManager() != nullptr; }));
    EXPECT_EQ(next->toastManager(), page.toastManager());
    window->setProperty("viewModel", QVariant::fromValue<QObject *>(&page));
    next.reset(); // replaced, as the navigation does
    ASSERT_TRUE(TestSupport::runUntil([&] { return slot->property("view").value<QQuickItem *>() != nullptr; }));

    MyDeviceItem device;
    device.clientId = 5002;
    device.computerName = QStringLiteral("LAPTOP-演示");
    device.lastLoginTime = QDateTime(QDate(2026, 12, 18), QTime(17, 20, 0));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !findAll(window->contentItem(), QStringLiteral("devicesGrid")).isEmpty(); }));
    findAll(window->contentItem(), QStringLiteral("devicesGrid")).value(0)->setProperty(
        "rows", QVariantList{QVariant::fromValue(device)});
    ASSERT_TRUE(TestSupport::runUntil([&] { return visibleTexts(window->contentItem()).contains(QStringLiteral("LAPTOP-演示")); }));
    expectTexts(window, {QStringLiteral("LAPTOP-演示"), QStringLiteral("解绑")});

    GlobalData::UserInfo.reset(); // the unlink then sends nothing
    click(visibleOnly(findAll(window->contentItem(), QStringLiteral("rowConfirmButton"))).value(0));
    QObject *popup = confirmPopup(window);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->property("title").toString(), QStringLiteral("确定取消关联吗？"));
    EXPECT_EQ(popup->property("text").toString(), QStringLiteral("下次登录时将自动关联"));
    ASSERT_TRUE(QMetaObject::invokeMethod(popup, "confirmed"));
    EXPECT_EQ(bus.of(QStringLiteral("CancelComputer")), QStringList{QStringLiteral("5002")});
    EXPECT_TRUE(page.IsLoading());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !page.IsLoading(); }));
}

} // namespace

namespace {

TEST(PageGrids, ReadGadgetRowsAndShowDateTimesInTheGeneralForm)
{
    PendingFile early, late;
    early.document = QStringLiteral("b.pdf");
    early.SubmitTime = QDateTime(QDate(2026, 12, 21), QTime(9, 15, 2));
    late.document = QStringLiteral("a.pdf");
    late.SubmitTime = QDateTime(QDate(2026, 12, 21), QTime(11, 30, 0));
    DataGridModel model;
    model.setColumns({QVariantMap{{QStringLiteral("title"), QStringLiteral("文档名")}, {QStringLiteral("property"), QStringLiteral("document")}},
                      QVariantMap{{QStringLiteral("title"), QStringLiteral("提交时间")}, {QStringLiteral("property"), QStringLiteral("SubmitTime")}}});
    model.setRows({QVariant::fromValue(late), QVariant::fromValue(early)});
    model.toggleSort(1); // by time, not by text
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("b.pdf"));

    const QLocale saved;
    struct Case {
        const char *locale;
        QString shown;
    } cases[] = {
        {"zh_CN", QStringLiteral("2026/12/21 09:15:02")},
        {"en_US", QStringLiteral("12/21/26 9:15:02 AM")},
        {"de_DE", QStringLiteral("21.12.26 09:15:02")},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(DataGridModel::displayText(early.SubmitTime), c.shown) << c.locale;
    }
    QLocale::setDefault(saved);
}

// Every text of the four list pages reads against what lies behind it, in the light and the dark
// theme, the toggle following the system or overriding it; rows, a loading mask and an open
// confirmation included.
TEST_F(PagesUiTest, EveryTextReadsInEveryTheme)
{
    QTemporaryDir documents;
    FakeLauncher launcher;
    PrintersViewViewModel printers(launcher, PrinterRepairs{});
    ScanViewViewModel scan(launcher, documents.filePath(QStringLiteral("TamSel")));
    LirretClientLoginResultVo user;
    user.name = QStringLiteral("演示用户");
    user.companyName = QStringLiteral("岚锐演示公司");
    GlobalData::UserInfo = user;
    PendingFileViewViewModel pending;
    MyDeviceViewViewModel devices;

    PendingFile file;
    file.document = QStringLiteral("季度报告.docx");
    file.SubmitTime = QDateTime(QDate(2026, 12, 21), QTime(9, 15, 2));
    MyDeviceItem device;
    device.computerName = QStringLiteral("前台电脑");
    device.lastLoginTime = file.SubmitTime;

    struct Scene {
        const char *name;
        QObject *viewModel;
        std::function<void(QQuickWindow *)> prepare;
    };
    const auto setRows = [](const char *grid, QVariantList rows) {
        return [grid, rows](QQuickWindow *window) {
            findAll(window->contentItem(), QString::fromLatin1(grid)).value(0)->setProperty("rows", rows);
        };
    };
    const auto loading = [](QQuickWindow *window) {
        findAll(window->contentItem(), QStringLiteral("loadingContainer")).value(0)->setProperty("isLoading", true);
    };
    const auto confirming = [](QQuickWindow *window) {
        if (QObject *popup = confirmPopup(window))
            QMetaObject::invokeMethod(popup, "open");
    };
    const std::vector<Scene> scenes = {
        {"printers", &printers, {}},
        {"scan", &scan, {}},
        {"pending", &pending, setRows("filesGrid", {QVariant::fromValue(file)})},
        {"pending-confirm", &pending, [&](QQuickWindow *window) { setRows("filesGrid", {QVariant::fromValue(file)})(window); TestSupport::runUntil([] { return false; }, 50); confirming(window); }},
        {"pending-loading", &pending, loading},
        {"devices", &devices, setRows("devicesGrid", {QVariant::fromValue(device)})},
        {"devices-loading", &devices, loading},
    };
    for (const Scene &scene : scenes) {
        QQuickWindow *window = show(scene.viewModel, true, true);
        ASSERT_NE(window, nullptr);
        if (scene.prepare)
            scene.prepare(window);
        Contrast::expectReadableInEveryTheme(engine, window, scene.name);
        windows.clear();
    }
    Contrast::restoreSystem(engine);
}

// What the pages draw beyond their texts: the repair buttons' margins in the Windows form, the
// page grid's lines, the row headers, the loading text beside the spinner, and "解绑" centred.
TEST_F(PagesUiTest, PagesLayOutTheirPartsAsDrawn)
{
    FakeLauncher launcher;
    PrintersViewViewModel printers(launcher, PrinterRepairs{});
    QQuickWindow *window = show(&printers, true, true);
    ASSERT_NE(window, nullptr);
    window->setProperty("windowsForm", true);
    QQuickItem *repairs = findAll(window->contentItem(), QStringLiteral("repairButtons")).value(0);
    ASSERT_TRUE(repairs && repairs->isVisible());
    const QList<QQuickItem *> buttons = repairs->childItems();
    ASSERT_EQ(buttons.size(), 5);
    // 4 round every button: 4 from the row's edge, 8 between two neighbours.
    EXPECT_EQ(buttons[0]->position(), QPointF(4, 4));
    for (int i = 1; i < buttons.size(); ++i) {
        if (buttons[i]->y() == buttons[i - 1]->y())
            EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + buttons[i - 1]->width() + 8) << i;
        else
            EXPECT_EQ(buttons[i]->x(), 4) << i;
    }
    EXPECT_EQ(visibleOnly(findAll(window->contentItem(), QStringLiteral("pageGridLine"))).size(), 2);
    EXPECT_EQ(visibleOnly(findAll(window->contentItem(), QStringLiteral("dataGridRowHeader"))).size(),
              printers.Printers().size());
    windows.clear();

    PendingFileViewViewModel pending;
    window = show(&pending, true, true);
    ASSERT_NE(window, nullptr);
    findAll(window->contentItem(), QStringLiteral("loadingContainer")).value(0)->setProperty("isLoading", true);
    QQuickItem *spinner = findAll(window->contentItem(), QStringLiteral("loadingIndicator")).value(0);
    QQuickItem *loadingText = findAll(window->contentItem(), QStringLiteral("loadingText")).value(0);
    ASSERT_TRUE(spinner && loadingText);
    EXPECT_TRUE(loadingText->isVisible());
    EXPECT_EQ(loadingText->property("text").toString(), QStringLiteral("加载中..."));
    EXPECT_GE(loadingText->mapToScene(QPointF(0, 0)).x(), spinner->mapToScene(QPointF(spinner->width(), 0)).x());
    windows.clear();

    MyDeviceViewViewModel devices;
    window = show(&devices, true, true);
    ASSERT_NE(window, nullptr);
    MyDeviceItem device;
    device.computerName = QStringLiteral("前台电脑");
    findAll(window->contentItem(), QStringLiteral("devicesGrid")).value(0)->setProperty("rows", QVariantList{QVariant::fromValue(device)});
    QQuickItem *unlink = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        unlink = visibleOnly(findAll(window->contentItem(), QStringLiteral("rowConfirmButton"))).value(0);
        return unlink != nullptr;
    }));
    QQuickItem *cell = unlink->parentItem();
    EXPECT_NEAR(unlink->x() + unlink->width() / 2, cell->width() / 2, 1);
}

} // namespace
