// Both pages loaded offscreen through the view locator with their view models: the key texts,
// the bindings in both directions, the attachment cards and the QR overlay, and the accessible
// name of every control a person can reach.
#include "AtSpiTree.h"
#include "ContrastCheck.h"
#include "PageFakes.h"
#include "QuickItems.h"
#include "TempRoaming.h"
#include "TestSupport.h"

#include "ApplicationExtensions.h"
#include "Controls/QmlTypes.h"
#include "Converters/ViewLocator.h"
#include "Pages/FileDialogAttachmentPicker.h"
#include "ViewModels/PageFactory.h"
#include "GlobalData.h"
#include "ViewModels/FeedbackViewViewModel.h"
#include "ViewModels/SettingsViewViewModel.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace PageTest;
using QuickItems::findAll;
using QuickItems::findOne;

namespace {

class PagesUi : public ::testing::Test {
protected:
    void SetUp() override { QmlTypes::prepareEngine(engine); }
    void TearDown() override { GlobalData::UserInfo.reset(); }

    // The page as the main view shows it: through the view locator, in a window of its own.
    QQuickItem *show(QObject *viewModel, bool themed = false)
    {
        QQmlComponent component(&engine);
        component.setData(themed ? QByteArray(R"(
            import QtQuick
            import TamSel
            TitleBarWindow {
                width: 640; height: 530
                property var page: null
                property alias host: host
                ViewHost { id: host; anchors.fill: parent; anchors.margins: 12; viewModel: page }
            }
        )") : QByteArray(R"(
            import QtQuick
            import TamSel
            Window {
                width: 800; height: 600
                property var page: null
                property alias host: host
                ViewHost { id: host; anchors.fill: parent; viewModel: page }
            }
        )"), QUrl(QStringLiteral("qrc:/test/PageWindow.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{"page", QVariant::fromValue(viewModel)}})));
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (!window)
            return nullptr;
        window->show();
        TestSupport::runUntil([&] { return window->isExposed(); });
        auto *host = window->property("host").value<QQuickItem *>();
        QQuickItem *view = host ? host->property("view").value<QQuickItem *>() : nullptr;
        EXPECT_NE(view, nullptr) << "no view for " << viewModel->metaObject()->className();
        return view;
    }

    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // Every button-like or input control that is shown carries a name.
    static QStringList namesOfReachableControls(QQuickItem *root)
    {
        QStringList names;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            for (const char *control : {"QQuickAbstractButton", "QQuickComboBox", "QQuickTextArea"}) {
                if (item->inherits(control)) {
                    const QString name = accessibleName(item);
                    EXPECT_FALSE(name.isEmpty()) << control << " " << item->objectName().toStdString();
                    names << name;
                }
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return names;
    }

    static void click(QQuickItem *control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        QMetaObject::invokeMethod(control, "clicked");
    }

    static QString text(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

    // The texts a person sees inside an item: those of its visible text elements.
    static QStringList shownTexts(QQuickItem *root)
    {
        QStringList texts;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->inherits("QQuickText"))
                texts << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return texts;
    }

    TempRoaming roaming;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

TEST_F(PagesUi, SettingsPageShowsItsCardsAndRunsItsCommands)
{
    LirretClientLoginResultVo user;
    user.printMode = 1;
    GlobalData::UserInfo = user;
    QList<bool> switched;
    SettingsViewViewModel page({.setAutoStart = [&](bool on) -> QCoro::Task<bool> {
                                    switched << on;
                                    co_return false;
                                },
                                .updateSessions = [] { return std::make_unique<FakeUpdateSession>(FakeUpdateSession::Script{}); }});
    QQuickItem *view = show(&page);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(page.toastManager(), nullptr);

    QQuickItem *direct = findOne(view, QStringLiteral("modeDirect"));
    QQuickItem *secure = findOne(view, QStringLiteral("modeSecure"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return direct->property("checked").toBool(); }));
    EXPECT_FALSE(secure->property("checked").toBool());
    EXPECT_EQ(text(direct), QStringLiteral("直接打印"));
    const QList<QQuickItem *> cards = findAll(view, QStringLiteral("modeCard"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->width(), cards[1]->width());
    EXPECT_EQ(text(secure), QStringLiteral("安全打印"));

    // A load moves the selected card; it runs no command.
    page.setSelectedOption(QStringLiteral("Secure"));
    EXPECT_TRUE(secure->property("checked").toBool());
    EXPECT_FALSE(direct->property("checked").toBool());

    QQuickItem *box = findOne(view, QStringLiteral("autoStart"));
    EXPECT_EQ(text(box), QStringLiteral("开机启动"));
    box->setProperty("checked", true);
    click(box);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !switched.isEmpty(); }));
    EXPECT_EQ(switched, QList<bool>{true});
    // The switch did not take effect: the box shows again what the computer does.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !box->property("checked").toBool(); }));
    EXPECT_FALSE(page.AutoStart());

    EXPECT_EQ(text(findOne(view, QStringLiteral("versionTip"))), QString());
    click(findOne(view, QStringLiteral("checkUpdates")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !page.VersionTip().isEmpty(); }));
    EXPECT_EQ(text(findOne(view, QStringLiteral("versionTip"))), QStringLiteral("已经是最新版本啦"));

    EXPECT_EQ(namesOfReachableControls(view),
              (QStringList{QStringLiteral("开机启动"), QStringLiteral("直接打印"), QStringLiteral("安全打印"),
                           QStringLiteral("检查更新")}));
}

TEST_F(PagesUi, FeedbackPageShowsTheFormTheCardsAndTheQrOverlay)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    image.save(png);
    const QString txt = dir.filePath(QStringLiteral("notes.txt"));
    QFile(txt).open(QIODevice::WriteOnly);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    auto picker = std::make_shared<FakePicker>();
    auto qr = std::make_shared<FakeQrImage>();
    qr->bytes = pngBytes;
    FeedbackViewViewModel page({.picker = picker, .qrImage = qr, .logFolder = dir.path()});
    QQuickItem *view = show(&page);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(page.toastManager(), nullptr);

    // The first category is preselected and written back.
    EXPECT_EQ(findOne(view, QStringLiteral("cbCategory"))->property("currentText").toString(), QStringLiteral("请选择"));
    EXPECT_EQ(page.SelectedCategory(), QStringLiteral("请选择"));
    QQuickItem *description = findOne(view, QStringLiteral("txtFeedDesc"));
    EXPECT_TRUE(description->property("placeholderText").toString().startsWith(QStringLiteral("请用简单的话描述")));
    description->setProperty("text", QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(page.Description(), QStringLiteral("第一行\n第二行"));

    // The example sentence shows whole, wrapped onto further lines, while the box is empty.
    QQuickItem *placeholder = findOne(findOne(view, QStringLiteral("txtFeedDesc")), QStringLiteral("placeholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isVisible()); // the box holds two lines here
    description->setProperty("text", QString());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_GT(placeholder->property("lineCount").toInt(), 1);
    EXPECT_FALSE(placeholder->property("truncated").toBool());
    description->setProperty("text", QStringLiteral("第一行\n第二行"));

    QQuickItem *count = findOne(view, QStringLiteral("attachmentCount"));
    EXPECT_EQ(text(count), QStringLiteral("(0 个附件)"));
    picker->choice = {png, txt};
    click(findOne(view, QStringLiteral("addAttachment")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return page.Attachments()->count() == 2; }));
    EXPECT_EQ(text(count), QStringLiteral("(2 个附件)"));
    const QList<QQuickItem *> cards = findAll(view, QStringLiteral("attachmentCard"));
    ASSERT_EQ(cards.size(), 2);
    // A card is the preview and its "×": neither the file name nor the size is written on it.
    for (QQuickItem *card : cards)
        EXPECT_EQ(shownTexts(card), QStringList{QStringLiteral("×")});
    click(findOne(cards[0], QStringLiteral("removeAttachment")));
    EXPECT_EQ(text(count), QStringLiteral("(1 个附件)"));
    EXPECT_EQ(page.Attachments()->items().first().FileName, QStringLiteral("notes.txt"));

    // The overlay, over an image loaded from the downloaded bytes.
    QQuickItem *overlay = findOne(view, QStringLiteral("qrOverlay"));
    EXPECT_FALSE(overlay->isVisible());
    QCoro::waitFor(page.LoadQrCodeImageAsync());
    page.setShowQrCodeDialog(true);
    EXPECT_TRUE(overlay->isVisible());
    QQuickItem *qrImage = findOne(view, QStringLiteral("qrImage"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return qrImage->property("status").toInt() == 1; }))
        << qrImage->property("status").toInt();
    EXPECT_EQ(qrImage->property("sourceSize").toSize(), QSize(8, 8));
    click(findOne(view, QStringLiteral("closeQr")));
    EXPECT_FALSE(overlay->isVisible());

    EXPECT_EQ(namesOfReachableControls(view),
              (QStringList{QStringLiteral("类别"), QStringLiteral("描述"), QStringLiteral("添加附件"), QStringLiteral("×"),
                           QStringLiteral("提交"), QStringLiteral("重置")}));

    // "添加附件" and "提交" go off together while a submission runs; "重置" stays.
    page.setIsSubmitEnabled(false);
    EXPECT_FALSE(findOne(view, QStringLiteral("addAttachment"))->isEnabled());
    EXPECT_FALSE(findOne(view, QStringLiteral("btnSubmit"))->isEnabled());
    EXPECT_TRUE(findOne(view, QStringLiteral("btnReset"))->isEnabled());
    click(findOne(view, QStringLiteral("btnReset")));
    EXPECT_TRUE(findOne(view, QStringLiteral("btnSubmit"))->isEnabled());
    EXPECT_TRUE(page.Description().isEmpty());
    EXPECT_TRUE(text(description).isEmpty());
}

TEST_F(PagesUi, EnterSubmitsExceptInTheDescription)
{
    QTemporaryDir dir;
    FeedbackViewViewModel page({.picker = std::make_shared<FakePicker>(), .qrImage = std::make_shared<FakeQrImage>(),
                                .logFolder = dir.path()});
    FakeToasts toasts;
    QQuickItem *view = show(&page);
    ASSERT_NE(view, nullptr);
    // After the view's own hand-over of the window's toast manager.
    ASSERT_TRUE(TestSupport::runUntil([&] { return page.toastManager() != nullptr; }));
    page.setToastManager(&toasts);

    QQuickItem *description = findOne(view, QStringLiteral("txtFeedDesc"));
    description->forceActiveFocus();
    QTest::keyClick(window.get(), 'a');
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), 'c');
    EXPECT_EQ(page.Description(), QStringLiteral("a\nc"));
    EXPECT_TRUE(toasts.shown.empty());

    // Elsewhere Enter presses "提交"; with the description filled the form is checked and sent.
    page.setDescription(QStringLiteral("   "));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    findOne(view, QStringLiteral("btnReset"))->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.front(), (Toast{QStringLiteral("请填写描述"), NoticeKind::Warning}));
}

TEST_F(PagesUi, TheSystemPickerOpensTheFileDialogOverTheMainWindow)
{
    FileDialogAttachmentPicker picker;
    ApplicationExtensions::setMainWindow(nullptr);
    EXPECT_EQ(picker.availability(), AttachmentPicker::Availability::NoWindow);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("截图.png"));
    QFile(file).open(QIODevice::WriteOnly);
    QWindow main;
    ApplicationExtensions::setMainWindow(&main);
    EXPECT_EQ(picker.availability(), AttachmentPicker::Availability::Available);

    // Answers the dialog once it is open: chooses the file, or cancels.
    const auto answer = [&](bool accept) {
        QTimer::singleShot(50, [&, accept] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择附件"));
                    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
                    EXPECT_EQ(dialog->nameFilters(),
                              (QStringList{QStringLiteral("图片文件 (*.png *.jpg)"), QStringLiteral("所有文件 (*)")}));
                    if (accept) {
                        // Typed as a person would: the name box has the focus, so selectFile leaves it alone.
                        dialog->setDirectory(dir.path());
                        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                        ASSERT_NE(name, nullptr);
                        name->setText(QFileInfo(file).fileName());
                        QMetaObject::invokeMethod(dialog, "accept");
                    } else {
                        dialog->reject();
                    }
                }
            }
        });
    };
    const QList<AttachmentPicker::Filter> filters = {{QStringLiteral("图片文件"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, {}, {}},
                                                     {QStringLiteral("所有文件"), {QStringLiteral("*")}, {}, {}}};
    answer(true);
    const auto picked = QCoro::waitFor(picker.pickFiles(QStringLiteral("选择附件"), filters));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].name, QStringLiteral("截图.png"));
    EXPECT_EQ(QCoro::waitFor(picker.fileSize(picked[0])), std::optional<qint64>(0));
    EXPECT_EQ(QCoro::waitFor(picker.fileSize({dir.filePath(QStringLiteral("gone")), QStringLiteral("gone")})), std::nullopt);

    answer(false);
    EXPECT_TRUE(QCoro::waitFor(picker.pickFiles(QStringLiteral("选择附件"), filters)).isEmpty());
    ApplicationExtensions::setMainWindow(nullptr);
}

TEST_F(PagesUi, TheMenuKeyAndTheFeedbackCommandMakeThePagesTheLocatorShows)
{
    std::unique_ptr<QObject> settings(PageFactory::createPage(QStringLiteral("Settings")));
    std::unique_ptr<QObject> feedback(PageFactory::createFeedbackPage());
    ASSERT_NE(qobject_cast<SettingsViewViewModel *>(settings.get()), nullptr);
    ASSERT_NE(qobject_cast<FeedbackViewViewModel *>(feedback.get()), nullptr);
    EXPECT_EQ(ViewLocator::viewFor(settings.get()), QUrl(QStringLiteral("qrc:/TamSel/Pages/SettingsView.qml")));
    EXPECT_EQ(ViewLocator::viewFor(feedback.get()), QUrl(QStringLiteral("qrc:/TamSel/Pages/FeedbackView.qml")));
}

// Every text of both pages reads against what lies behind it, in the light and the dark theme,
// the toggle following the system or overriding it; the feedback page with an attachment and
// with its QR overlay open.
TEST_F(PagesUi, EveryTextReadsInEveryTheme)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    image.save(png);

    LirretClientLoginResultVo user;
    user.printMode = 1;
    GlobalData::UserInfo = user;
    SettingsViewViewModel settings({.setAutoStart = [](bool) -> QCoro::Task<bool> { co_return true; },
                                    .updateSessions = [] { return std::make_unique<FakeUpdateSession>(FakeUpdateSession::Script{}); }});
    auto picker = std::make_shared<FakePicker>();
    picker->choice = {png};
    FeedbackViewViewModel feedback({.picker = picker, .qrImage = std::make_shared<FakeQrImage>(), .logFolder = dir.path()});

    struct Scene {
        const char *name;
        QObject *viewModel;
        std::function<void()> prepare;
    };
    const std::vector<Scene> scenes = {
        {"settings", &settings, {}},
        {"feedback", &feedback, [&] { feedback.AddAttachmentCommand()->execute(); }},
        {"feedback-categories", &feedback, [&] {
             QQuickItem *box = findOne(window->contentItem(), QStringLiteral("cbCategory"));
             ASSERT_NE(box, nullptr);
             box->property("popup").value<QObject *>()->setProperty("visible", true);
         }},
        {"feedback-qr", &feedback, [&] { feedback.setShowQrCodeDialog(true); }},
    };
    for (const Scene &scene : scenes) {
        ASSERT_NE(show(scene.viewModel, true), nullptr);
        if (scene.prepare)
            scene.prepare();
        Contrast::expectReadableInEveryTheme(engine, window.get(), scene.name);
        window.reset();
    }
    Contrast::restoreSystem(engine);
}

// What a screen reader hears of the feedback page over AT-SPI: the attachment count and the
// status line by their current texts, also after they change. Needs a real display and the
// accessibility bus (the ctest entry "feedback_atspi"); skipped elsewhere.
TEST_F(PagesUi, ScreenReadersHearTheCountAndTheStatusOverAtSpi)
{
    if (!AtSpiTree::available())
        GTEST_SKIP() << "needs a display and the accessibility bus";
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    image.save(png);
    auto picker = std::make_shared<FakePicker>();
    FeedbackViewViewModel page({.picker = picker, .qrImage = std::make_shared<FakeQrImage>(), .logFolder = dir.path()});
    ASSERT_NE(show(&page), nullptr);

    QList<AtSpiTree::Node> nodes = AtSpiTree::heard();
    EXPECT_TRUE(AtSpiTree::hears(nodes, QStringLiteral("label"), QStringLiteral("(0 个附件)"))) << AtSpiTree::dump(nodes);
    EXPECT_TRUE(AtSpiTree::hears(nodes, QStringLiteral("text"), QStringLiteral("描述"))) << AtSpiTree::dump(nodes);
    EXPECT_TRUE(AtSpiTree::hears(nodes, QStringLiteral("combo box"), QStringLiteral("类别"))) << AtSpiTree::dump(nodes);

    picker->choice = {png};
    page.AddAttachmentCommand()->execute();
    ASSERT_TRUE(TestSupport::runUntil([&] { return page.Attachments()->count() == 1; }));
    page.setStatusMessage(QStringLiteral("提交成功"));
    TestSupport::runUntil([] { return false; }, 100);
    nodes = AtSpiTree::heard();
    EXPECT_TRUE(AtSpiTree::hears(nodes, QStringLiteral("label"), QStringLiteral("(1 个附件)"))) << AtSpiTree::dump(nodes);
    EXPECT_TRUE(AtSpiTree::hears(nodes, QStringLiteral("label"), QStringLiteral("提交成功"))) << AtSpiTree::dump(nodes);
}

// Qt's file dialog takes the colours of the window it opens over: dark over a window in the dark
// theme on a light system.
TEST_F(PagesUi, TheFileDialogFollowsTheWindowsTheme)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport TamSel\nTitleBarWindow { width: 640; height: 530 }", QUrl());
    std::unique_ptr<QQuickWindow> main(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_NE(main, nullptr) << component.errorString().toStdString();
    const Contrast::ThemeCase darkOnLight = Contrast::themeCases().at(2);
    ASSERT_TRUE(darkOnLight.dark() && !darkOnLight.systemDark);
    Contrast::applyTheme(engine, darkOnLight);
    main->show();
    ApplicationExtensions::setMainWindow(main.get());

    QColor dialogWindow;
    QColor dialogText;
    QTimer::singleShot(50, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                dialogWindow = dialog->palette().color(QPalette::Window);
                dialogText = dialog->palette().color(QPalette::WindowText);
                dialog->reject();
            }
        }
    });
    FileDialogAttachmentPicker picker;
    EXPECT_TRUE(QCoro::waitFor(picker.pickFiles(QStringLiteral("选择附件"), {})).isEmpty());
    EXPECT_EQ(dialogWindow, main->color());
    EXPECT_GE(Contrast::ratio(dialogText, dialogWindow), Contrast::Required);
    EXPECT_LT(Contrast::luminance(dialogWindow), 0.1);
    ApplicationExtensions::setMainWindow(nullptr);
    Contrast::restoreSystem(engine);
}
