#include "ContrastCheck.h"
#include "Controls/OverlayDialogHostModel.h"
#include "Controls/QmlTypes.h"
#include "GlobalData.h"
#include "OffscreenByDefault.h"
#include "ShellFakes.h"
#include "QuickItems.h"
#include "TestSupport.h"
#include "Views/WindowFactory.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using QuickItems::findAll;
using QuickItems::findOne;


bool visibleInWindow(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// The names in the window's accessibility tree (what a screen reader sees), in tree order,
// with the role of each.
QList<std::pair<QString, QAccessible::Role>> accessibleNodes(QQuickWindow *window)
{
    QList<std::pair<QString, QAccessible::Role>> names;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node,
                                                                     int depth) {
        if (!node || depth > 64 || node->state().invisible)
            return;
        const QString name = node->text(QAccessible::Name);
        if (!name.isEmpty())
            names.append({name, node->role()});
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return names;
}

// With TAMSEL_TEST_SCREENSHOTS naming a folder, the tests leave pictures of what they saw there.
void saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAMSEL_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class MainWindowUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalData::UserInfo.reset();
        QmlTypes::prepareEngine(engine);
        vm = std::make_unique<MainViewModel>(world.factories());
        QVariantMap properties = extraProperties();
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(vm.get()));
        window.reset(WindowFactory::create(engine, QStringLiteral("Views/MainWindow.qml"), properties));
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(TestSupport::runUntil([&] { return window->isExposed(); }));
        dialogHost = window->property("dialogHost").value<OverlayDialogHostModel *>();
        ASSERT_NE(dialogHost, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        vm.reset();
    }

    QQuickItem *root() { return window->contentItem(); }
    virtual QVariantMap extraProperties() const { return {}; }

    QQmlEngine engine;
    FakeWorld world;
    std::unique_ptr<MainViewModel> vm;
    std::unique_ptr<QQuickWindow> window;
    OverlayDialogHostModel *dialogHost = nullptr;
};

TEST_F(MainWindowUiTest, ShowsTheFiveEntriesAndTheFooterAndAsksForSignInBehindABlur)
{
    EXPECT_EQ(window->title(), QStringLiteral("岚锐泊川"));
    EXPECT_EQ(window->width(), 640);
    EXPECT_EQ(window->height(), 530);

    const QList<QQuickItem *> entries = findAll(root(), QStringLiteral("menuItem"));
    ASSERT_EQ(entries.size(), 5);
    QStringList headers;
    for (QQuickItem *entry : entries)
        headers << entry->property("text").toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("打印机"), QStringLiteral("扫描文件"),
                                    QStringLiteral("待取件"), QStringLiteral("设置"),
                                    QStringLiteral("我的")}));
    const QList<QQuickItem *> tags = findAll(root(), QStringLiteral("menuTag"));
    int visibleTags = 0;
    for (QQuickItem *tag : tags)
        visibleTags += tag->isVisible();
    EXPECT_EQ(visibleTags, 1);

    QQuickItem *footer = findOne(root(), QStringLiteral("footerButton"));
    ASSERT_TRUE(visibleInWindow(footer));
    EXPECT_EQ(footer->property("text").toString(), QStringLiteral("反馈"));

    // Loaded while signed out: the sign-in dialog opens and the grid behind it blurs.
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    QQuickItem *view = findOne(root(), QStringLiteral("mainView"));
    QQuickItem *grid = findOne(root(), QStringLiteral("mainGrid"));
    ASSERT_TRUE(view && grid);
    auto blurShown = [&] {
        // A blur where the renderer has shader effects, a fade where it has not.
        return QQmlProperty::read(view, QStringLiteral("blurred")).toBool() &&
               (QQmlProperty::read(grid, QStringLiteral("layer.enabled")).toBool() || grid->opacity() < 1);
    };
    EXPECT_TRUE(blurShown());
    QQuickItem *dialog = findOne(root(), QStringLiteral("overlayDialog"));
    ASSERT_TRUE(visibleInWindow(dialog));
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("通知在对话框之上"));
    TestSupport::runUntil([] { return false; }, 100);
    saveScreenshot(window.get(), QStringLiteral("main-window-sign-in"));

    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !dialogHost->isModal(); }));
    EXPECT_TRUE(vm->IsLogin());
    EXPECT_FALSE(blurShown());
    EXPECT_FALSE(QQmlProperty::read(grid, QStringLiteral("layer.enabled")).toBool());
    EXPECT_EQ(grid->opacity(), 1.0);
}

TEST_F(MainWindowUiTest, CollapsingHidesTheTitleAndFooterTextAndKeepsTheIcons)
{
    QQuickItem *toggle = findOne(root(), QStringLiteral("collapseToggle"));
    QQuickItem *title = findOne(root(), QStringLiteral("menuTitle"));
    QQuickItem *menu = findOne(root(), QStringLiteral("menu"));
    ASSERT_TRUE(toggle && title && menu);
    const qreal expandedWidth = menu->implicitWidth();
    EXPECT_EQ(expandedWidth, 130);

    QQmlProperty::write(menu, QStringLiteral("isCollapsed"), true);
    EXPECT_TRUE(vm->IsCollapsed());
    EXPECT_TRUE(vm->FooterText().isNull());
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(findOne(root(), QStringLiteral("footerButton"))->property("text").toString(), QString());
    EXPECT_EQ(findAll(root(), QStringLiteral("menuItem")).size(), 5);

    vm->setIsCollapsed(false);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(vm->FooterText(), QStringLiteral("反馈"));
}

TEST_F(MainWindowUiTest, AMenuEntryShowsItsHeaderAsATipBesideItAlsoWhenExpanded)
{
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !dialogHost->isModal(); }));
    QQuickItem *entry = findAll(root(), QStringLiteral("menuItem")).value(0);
    ASSERT_NE(entry, nullptr);
    QObject *tip = entry->findChild<QObject *>(QStringLiteral("menuItemToolTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(vm->IsCollapsed());
    QTest::mouseMove(window.get(), entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    ASSERT_TRUE(TestSupport::runUntil([&] { return tip->property("visible").toBool(); }));
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("打印机"));
    // Placed to the entry's left; at the window's left edge it flips to the right. Either way
    // it leaves the entry itself readable.
    const qreal x = tip->property("x").toReal();
    EXPECT_TRUE(x + tip->property("width").toReal() <= 0 || x >= entry->width()) << x;
}

TEST_F(MainWindowUiTest, ContentSlotShowsNotFoundForAPageWithoutAView)
{
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return vm->IsLogin(); }));
    MessageBus::instance().send(QStringLiteral("MenuClick"), QStringLiteral("Printers"));
    QQuickItem *notFound = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        notFound = findOne(root(), QStringLiteral("viewNotFound"));
        return notFound && notFound->isVisible();
    }));
    EXPECT_EQ(notFound->property("text").toString(), QStringLiteral("Not Found: FakePage"));
}

TEST_F(MainWindowUiTest, NotificationCardsShowAtMostThree)
{
    for (int i = 0; i < 5; ++i)
        MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("通知%1").arg(i));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return findAll(root(), QStringLiteral("notificationCard")).size() == 3; }));
    // Each card shows its kind's icon beside its text.
    for (QQuickItem *card : findAll(root(), QStringLiteral("notificationCard"))) {
        QQuickItem *icon = findOne(card, QStringLiteral("noticeIcon"));
        ASSERT_TRUE(visibleInWindow(icon));
        EXPECT_LT(icon->x() + icon->width(), card->width() / 2);
    }
}

TEST_F(MainWindowUiTest, EveryReachableControlHasAnAccessibleName)
{
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    const auto nodes = accessibleNodes(window.get());
    QStringList seen;
    for (const auto &[name, role] : nodes)
        seen << QStringLiteral("%1(%2)").arg(name).arg(int(role));
    const std::pair<const char *, QAccessible::Role> expected[] = {
        {"导航菜单", QAccessible::List},     {"打印机", QAccessible::ListItem},
        {"扫描文件", QAccessible::ListItem}, {"待取件", QAccessible::ListItem},
        {"设置", QAccessible::ListItem},     {"我的", QAccessible::ListItem},
        {"反馈", QAccessible::Button},       {"收起菜单", QAccessible::Button},
        {"主题：跟随系统", QAccessible::Button}, {"请登录", QAccessible::Dialog},
    };
    for (const auto &[name, role] : expected) {
        EXPECT_TRUE(nodes.contains(std::pair{QString::fromUtf8(name), role}))
            << name << " with role " << int(role) << " missing from "
            << seen.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(MainWindowUiTest, ThemeToggleCyclesAndTheCardBrushesFollow)
{
    QQuickItem *toggle = findOne(root(), QStringLiteral("themeToggle"));
    ASSERT_NE(toggle, nullptr);
    auto brush = [&](const char *key) {
        return window->property("themeResources").toMap().value(QString::fromLatin1(key)).toString();
    };
    QStringList tips;
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(toggle, "clicked");
        tips << toggle->property("toolTipText").toString();
        if (i == 1) {
            EXPECT_EQ(brush("CardBackgroundBrush"), QStringLiteral("#FF68768A"));
            EXPECT_EQ(brush("SecurePrintBackgroundBrush"), QStringLiteral("#FFCA5010"));
        } else if (i == 0) {
            EXPECT_EQ(brush("CardBackgroundBrush"), QStringLiteral("#FFE0F7FA"));
            EXPECT_EQ(brush("SecurePrintBackgroundBrush"), QStringLiteral("#FFFFFDE7"));
        }
    }
    EXPECT_EQ(tips, (QStringList{QStringLiteral("主题：浅色"), QStringLiteral("主题：深色"),
                                 QStringLiteral("主题：跟随系统")}));
}

TEST_F(MainWindowUiTest, ClosingHidesTheWindow)
{
    window->close();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    window->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(findAll(root(), QStringLiteral("menuItem")).size(), 5);
}

// Every text of the main window reads against what lies behind it, in the light and the dark
// theme, the toggle following the system or overriding it: with the sign-in dialog and a card
// over it, then signed in with a page chosen.
TEST_F(MainWindowUiTest, EveryTextReadsInEveryTheme)
{
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("网络已连接"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return findOne(root(), QStringLiteral("notificationCard")) != nullptr; }));
    Contrast::expectReadableInEveryTheme(engine, window.get(), "main-window-sign-in");

    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !dialogHost->isModal(); }));
    MessageBus::instance().send(QStringLiteral("MenuClick"), QStringLiteral("Printers"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return findOne(root(), QStringLiteral("viewNotFound")) != nullptr; }));
    Contrast::expectReadableInEveryTheme(engine, window.get(), "main-window-signed-in");
    Contrast::restoreSystem(engine);
}

// The window in its Windows form (its own title bar), drawn here through the switch the
// Windows build has on by default.
class WindowsFormTest : public MainWindowUiTest {
protected:
    QVariantMap extraProperties() const override { return {{QStringLiteral("windowsForm"), true}}; }

    QRectF sceneRect(QQuickItem *item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
};

TEST_F(WindowsFormTest, TheTitleBarStaysUsableWithTheSignInDialogAndACardShowing)
{
    // The sign-in dialog opens at start; a card arrives over it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("网络已连接"));
    QQuickItem *card = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] { return (card = findOne(root(), QStringLiteral("notificationCard"))) != nullptr; }));
    TestSupport::runUntil([] { return false; }, 50);
    saveScreenshot(window.get(), QStringLiteral("main-window-windows-form-sign-in"));

    QQuickItem *bar = findOne(root(), QStringLiteral("titleBar"));
    QQuickItem *dialog = findOne(root(), QStringLiteral("overlayDialog"));
    ASSERT_TRUE(visibleInWindow(bar) && visibleInWindow(dialog));
    EXPECT_EQ(bar->height(), 36);
    EXPECT_EQ(sceneRect(bar).width(), window->width() - 4);
    // Neither the card nor the dialog's backdrop lies over the bar.
    EXPECT_GE(sceneRect(card).top(), sceneRect(bar).bottom());
    EXPECT_GE(sceneRect(dialog->parentItem()).top(), sceneRect(bar).bottom());

    // The theme toggle answers a click.
    QQuickItem *toggle = findOne(root(), QStringLiteral("themeToggle"));
    ASSERT_TRUE(visibleInWindow(toggle));
    const QString before = toggle->property("toolTipText").toString();
    click(toggle);
    EXPECT_NE(toggle->property("toolTipText").toString(), before);
    click(toggle);
    click(toggle);
    EXPECT_EQ(toggle->property("toolTipText").toString(), before);

    // Minimise, then close: the window hides and comes back with the dialog still open.
    click(findOne(root(), QStringLiteral("minimiseButton")));
    EXPECT_TRUE(TestSupport::runUntil([&] { return (window->windowStates() & Qt::WindowMinimized) != 0; }));
    window->showNormal();
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->isExposed(); }));
    click(findOne(root(), QStringLiteral("closeButton")));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    window->show();
    EXPECT_TRUE(dialogHost->isModal());
}

TEST_F(WindowsFormTest, PagesStartBelowTheTitleBarWithoutASecondBand)
{
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialogHost->isModal(); }));
    world.dialogs.back()->finish(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !dialogHost->isModal(); }));
    QQuickItem *slot = findOne(root(), QStringLiteral("contentSlot"));
    QQuickItem *bar = findOne(root(), QStringLiteral("titleBar"));
    ASSERT_TRUE(slot && bar);
    // 36 from the window's inner edge, which is where the own title bar ends.
    EXPECT_EQ(sceneRect(slot).top(), sceneRect(bar).bottom());
    EXPECT_EQ(sceneRect(bar).bottom(), 2 + 36);
}

TEST_F(MainWindowUiTest, OnTheSystemsTitleBarPagesStart36BelowTheTopAndCardsClearTheToggle)
{
    QQuickItem *slot = findOne(root(), QStringLiteral("contentSlot"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mapToScene(QPointF(0, 0)).y(), 2 + 36);
    MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("网络已连接"));
    QQuickItem *card = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] { return (card = findOne(root(), QStringLiteral("notificationCard"))) != nullptr; }));
    QQuickItem *toggle = findOne(root(), QStringLiteral("themeToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_GT(card->mapToScene(QPointF(0, 0)).y(), toggle->mapToScene(QPointF(0, toggle->height())).y());
}

} // namespace
