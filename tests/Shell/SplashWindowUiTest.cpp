#include "ApplicationExtensions.h"
#include "ContrastCheck.h"
#include "Controls/QmlTypes.h"
#include "ShellFakes.h"
#include "QuickItems.h"
#include "TestSupport.h"
#include "ViewModels/SplashViewModel.h"
#include "Views/SplashHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using QuickItems::findAll;
using QuickItems::findOne;

TEST(SplashWindowUiTest, SplashHandsOverToTheMainWindowNoSoonerThan100msAfterItsWaitStarts)
{
    QQmlEngine engine;
    QmlTypes::prepareEngine(engine);
    FakeWorld world;
    bool opened = false;
    SplashHost host(engine, nullptr,
                    {.makeMainViewModel = [&] { return std::make_unique<MainViewModel>(world.factories()); },
                     .mainWindowOpened = [&]() -> QCoro::Task<> {
                         opened = true;
                         co_return;
                     }});
    QPointer<QQuickWindow> splash = host.splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->title(), QStringLiteral("正在启动岚锐泊川..."));
    EXPECT_EQ(splash->width(), 400);
    EXPECT_EQ(splash->height(), 400);
    // Centred on its screen.
    const QRect screen = splash->screen()->geometry();
    EXPECT_EQ(splash->x(), (screen.width() - 400) / 2);
    EXPECT_EQ(splash->y(), (screen.height() - 400) / 2);
    EXPECT_EQ(ApplicationExtensions::mainWindow(), splash.data());
    EXPECT_FALSE(splash->icon().isNull());

    // The clock starts where the host starts its wait: whatever the host does after that
    // (warming up the main window) counts against the 100 ms, not the test's own bookkeeping.
    QElapsedTimer sinceWaitStarted;
    double progressAtWaitStart = -1;
    QObject::connect(&host, &SplashHost::nextWindowWaitStarted, [&] {
        sinceWaitStarted.start();
        progressAtWaitStart = host.splashViewModel()->Progress();
    });
    QQuickItem *bar = findOne(splash->contentItem(), QStringLiteral("splashProgress"));
    ASSERT_NE(bar, nullptr);
    host.show();
    qint64 handOverMs = -1;
    QObject::connect(&host, &SplashHost::mainWindowShown,
                     [&] { handOverMs = sinceWaitStarted.elapsed(); });
    double barSeen = 0;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        if (splash && bar)
            barSeen = std::max(barSeen, bar->property("value").toDouble());
        return host.mainWindow() != nullptr && host.mainWindow()->isVisible();
    }));

    EXPECT_GT(progressAtWaitStart, 100.0) << "the wait follows the finished progress";
    EXPECT_GE(handOverMs, 100);
    EXPECT_LE(barSeen, 100.0) << "values above 100 show as a full bar";
    EXPECT_EQ(ApplicationExtensions::mainWindow(), host.mainWindow());
    EXPECT_TRUE(splash.isNull()) << "the splash window is closed and gone";
    EXPECT_TRUE(opened);
    EXPECT_EQ(host.mainWindow()->title(), QStringLiteral("岚锐泊川"));
    EXPECT_FALSE(host.mainWindow()->icon().isNull());
}

// Every text of the splash window reads in the light and the dark theme, the toggle following
// the system or overriding it.
TEST(SplashWindowUiTest, EveryTextReadsInEveryTheme)
{
    QQmlEngine engine;
    QmlTypes::prepareEngine(engine);
    FakeWorld world;
    SplashHost host(engine, nullptr,
                    {.makeMainViewModel = [&] { return std::make_unique<MainViewModel>(world.factories()); },
                     .mainWindowOpened = []() -> QCoro::Task<> { co_return; }});
    QPointer<QQuickWindow> splash = host.splashWindow();
    ASSERT_NE(splash, nullptr);
    splash->show();
    ASSERT_TRUE(TestSupport::runUntil([&] { return splash->isExposed(); }));
    const Contrast::Form frameless{"frameless", false};
    for (const Contrast::ThemeCase &theme : Contrast::themeCases()) {
        Contrast::applyTheme(engine, theme);
        TestSupport::runUntil([] { return false; }, 50);
        const QStringList unreadable = Contrast::lowContrastTexts(splash, theme.dark(), Contrast::fixedColours(),
                                                                  Contrast::shotName("splash", frameless, theme));
        EXPECT_TRUE(unreadable.isEmpty()) << theme.name << ":\n" << unreadable.join(QLatin1Char('\n')).toStdString();
    }
    Contrast::restoreSystem(engine);
}

} // namespace
