// The feedback page against the fake print service: what the form sends and how the page
// answers each outcome, and the attachment rules (limit, size, preview, picker states).
#include "ApiTestSupport.h"
#include "PageFakes.h"
#include "TestSupport.h"

#include "ViewModels/FeedbackViewViewModel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ApiTest;
using namespace PageTest;
using Json = nlohmann::json;

namespace {

constexpr const char *Feedback = "/atenant/feedback/pc/add";

class FeedbackPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &FakePrintService::instance();
        fake->setScenario(FakePrintService::answering(Feedback, {{"code", 0}, {"data", "ok"}}));
        signIn(QStringLiteral("tok"));
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        qr->bytes = png;
        page = std::make_unique<FeedbackViewViewModel>(
            FeedbackViewViewModel::Services{.picker = picker, .qrImage = qr, .logFolder = dir.filePath("Logs")});
        page->setToastManager(&toasts);
    }
    void TearDown() override { signOut(); }

    QString makeFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    void attach(const QStringList &files)
    {
        picker->choice = files;
        run(page->AddAttachmentAsync());
    }

    void fillForm(const QString &category = QStringLiteral("其他问题"), const QString &notes = QStringLiteral("打不出来"))
    {
        page->setSelectedCategory(category);
        page->setDescription(notes);
    }

    QStringList attachedNames() const
    {
        QStringList names;
        for (const auto &a : page->Attachments()->items())
            names << a.FileName;
        return names;
    }

    FakePrintService *fake = nullptr;
    QTemporaryDir dir;
    QByteArray png;
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::shared_ptr<FakeQrImage> qr = std::make_shared<FakeQrImage>();
    FakeToasts toasts;
    std::unique_ptr<FeedbackViewViewModel> page;
};

} // namespace

TEST_F(FeedbackPage, StartsWithTheEmptyFormAndTheTenCategories)
{
    EXPECT_EQ(page->FeedbackTypes().size(), 10);
    EXPECT_EQ(page->FeedbackTypes().first(), QStringLiteral("请选择"));
    EXPECT_EQ(page->FeedbackTypes().last(), QStringLiteral("其他问题"));
    EXPECT_TRUE(page->SelectedCategory().isEmpty());
    EXPECT_TRUE(page->IsSubmitEnabled());
    EXPECT_FALSE(page->ShowQrCodeDialog());
    EXPECT_TRUE(page->QrCodeImage().isEmpty());
}

TEST_F(FeedbackPage, ABlankCategoryOrDescriptionSendsNothing)
{
    const struct {
        QString category, notes;
        const char *toast;
    } cases[] = {{QString(), QStringLiteral("x"), "请选择类别"},
                 {QStringLiteral(" \t"), QStringLiteral("x"), "请选择类别"},
                 {QStringLiteral("其他问题"), QStringLiteral("  \r\n "), "请填写描述"}};
    for (const auto &c : cases) {
        toasts.shown.clear();
        fillForm(c.category, c.notes);
        run(page->SubmitFeedback());
        EXPECT_EQ(toasts.shown, std::vector<Toast>({{QString::fromUtf8(c.toast), NoticeKind::Warning}}));
        EXPECT_EQ(page->Description(), c.notes);
    }
    EXPECT_TRUE(fake->requests().empty());

    // The first entry of the list is no blank: it is sent as it stands.
    fillForm(QStringLiteral("请选择"));
    run(page->SubmitFeedback());
    const Json requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Json::parse(requests[0]["parts"][0]["text"].get<std::string>())["category"], "请选择");
}

TEST_F(FeedbackPage, ASuccessSendsTheFormEmptiesItAndOpensTheQrCode)
{
    const QByteArray pdf("%PDF-1.4 report");
    attach({makeFile(QStringLiteral("截图.png"), png), makeFile(QStringLiteral("report.pdf"), pdf)});
    fillForm(QStringLiteral("添加打印机失败"), QStringLiteral("第一行\n第二行"));
    std::vector<std::pair<bool, QString>> states;
    QObject::connect(page.get(), &FeedbackViewViewModel::StatusMessageChanged, [&] {
        states.emplace_back(page->IsSubmitEnabled(), page->StatusMessage());
    });
    LogCapture log;

    run(page->SubmitFeedback());

    const Json requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    const Json &parts = requests[0]["parts"];
    ASSERT_EQ(parts.size(), 3u);
    const Json data = Json::parse(parts[0]["text"].get<std::string>());
    EXPECT_EQ(data["category"], "添加打印机失败");
    EXPECT_EQ(data["notes"], "第一行\n第二行");
    EXPECT_EQ(parts[1]["fileNameStar"], "截图.png");
    EXPECT_EQ(parts[2]["fileName"], "report.pdf");
    EXPECT_EQ(parts[2]["text"], pdf.toStdString());

    EXPECT_EQ(toasts.shown, std::vector<Toast>({{QStringLiteral("感谢您的反馈，我们会尽快处理"), NoticeKind::Success}}));
    EXPECT_TRUE(page->SelectedCategory().isEmpty());
    EXPECT_TRUE(page->Description().isEmpty());
    EXPECT_EQ(page->Attachments()->count(), 0);
    EXPECT_TRUE(page->ShowQrCodeDialog());
    EXPECT_TRUE(page->QrCodeImage().toString().startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(log.count("info|QR code image loaded successfully"), 1);
    EXPECT_TRUE(page->IsSubmitEnabled());
    EXPECT_TRUE(page->StatusMessage().isEmpty());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), std::make_pair(false, QStringLiteral("正在提交反馈...")));

    run(page->Submit()->executeAsync());
    page->CloseQRDialog();
    EXPECT_FALSE(page->ShowQrCodeDialog());
}

TEST_F(FeedbackPage, AFailureKeepsTheFormAndSaysWhy)
{
    const struct {
        Json answer;
        const char *toast;
    } cases[] = {{{{"code", 35003}, {"msg", "登录已过期"}}, "抱歉，提交失败: 登录已过期"},
                 {{{"code", 7}}, "抱歉，提交失败: "},
                 {{{"body", ""}}, "抱歉，提交失败: 未知错误"}};
    attach({makeFile(QStringLiteral("a.txt"), "abc")});
    for (const auto &c : cases) {
        fake->setScenario(FakePrintService::answering(Feedback, c.answer));
        toasts.shown.clear();
        BusRecorder bus;
        fillForm();
        run(page->SubmitFeedback());
        EXPECT_EQ(toasts.shown, std::vector<Toast>({{QString::fromUtf8(c.toast), NoticeKind::Error}}));
        EXPECT_EQ(page->SelectedCategory(), QStringLiteral("其他问题"));
        EXPECT_EQ(page->Attachments()->count(), 1);
        EXPECT_FALSE(page->ShowQrCodeDialog());
        EXPECT_TRUE(page->IsSubmitEnabled());
        EXPECT_TRUE(bus.of(QStringLiteral("MustLogin")).isEmpty());
    }
    EXPECT_EQ(qr->downloads, 0);
}

TEST_F(FeedbackPage, AQrCodeThatCannotBeLoadedWarnsAndTheOverlayOpensAllTheSame)
{
    const struct {
        QString failure;
        QByteArray bytes;
    } cases[] = {{QStringLiteral("timed out"), {}}, {QString(), QByteArray("<html>not an image</html>")}};
    for (const auto &c : cases) {
        qr->failure = c.failure;
        qr->bytes = c.bytes;
        toasts.shown.clear();
        LogCapture log;
        fillForm();
        run(page->SubmitFeedback());
        ASSERT_EQ(toasts.shown.size(), 2u);
        EXPECT_EQ(toasts.shown[1], (Toast{QStringLiteral("加载二维码失败，请稍后重试"), NoticeKind::Warning}));
        EXPECT_EQ(log.count("error|Failed to load QR code image"), 1);
        EXPECT_TRUE(page->ShowQrCodeDialog());
        EXPECT_TRUE(page->QrCodeImage().isEmpty());
        page->CloseQRDialog();
    }
}

TEST_F(FeedbackPage, ResetWhileSubmittingEmptiesTheFormAndReenablesAdding)
{
    fake->setScenario(FakePrintService::answering(Feedback, {{"code", 0}, {"data", "ok"}, {"delayMs", 800}}));
    fillForm();
    page->Submit()->execute();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !page->IsSubmitEnabled(); }));
    page->ResetForm()->execute();
    EXPECT_TRUE(page->IsSubmitEnabled());
    EXPECT_TRUE(page->Description().isEmpty());
    EXPECT_FALSE(page->Submit()->canExecute());
    ASSERT_TRUE(TestSupport::runUntil([&] { return page->Submit()->canExecute(); }));
    EXPECT_TRUE(page->ShowQrCodeDialog());
}

TEST_F(FeedbackPage, AtMostFiveAttachmentsAreKept)
{
    const QString file = makeFile(QStringLiteral("f.txt"), "x");
    const char *const keptLater = "最多支持选择5个文件，后续文件已被舍弃";
    const struct {
        int before, chosen, after;
        const char *toast;
    } cases[] = {{0, 6, 0, "最多支持选择5个文件哦"}, {0, 5, 5, nullptr}, {3, 4, 5, keptLater},
                 {5, 1, 5, keptLater},                 {2, 0, 2, nullptr}};
    for (const auto &c : cases) {
        page->TryResetFrom();
        attach(QStringList(c.before, file));
        toasts.shown.clear();
        attach(QStringList(c.chosen, file));
        EXPECT_EQ(page->Attachments()->count(), c.after) << c.before << "+" << c.chosen;
        const std::vector<Toast> expected =
            c.toast ? std::vector<Toast>{{QString::fromUtf8(c.toast), NoticeKind::Error}} : std::vector<Toast>{};
        EXPECT_EQ(toasts.shown, expected) << c.before << "+" << c.chosen;
    }
}

TEST_F(FeedbackPage, AttachmentsCarryTheirSizeAndAPreviewForImagesOnly)
{
    const QString shouting = makeFile(QStringLiteral("SHOT.PNG"), png);
    const QString pdf = makeFile(QStringLiteral("doc.pdf"), "%PDF");
    const QString broken = makeFile(QStringLiteral("broken.png"), "not a png");
    const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
    attach({shouting, pdf, broken, gone});

    const auto &items = page->Attachments()->items();
    ASSERT_EQ(items.size(), 4);
    const struct {
        const char *name;
        qint64 size;
        bool preview;
    } expected[] = {{"SHOT.PNG", png.size(), true}, {"doc.pdf", 4, false}, {"broken.png", 9, false}, {"gone.jpg", 0, false}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].FileName, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(items[i].FileSize, expected[i].size) << expected[i].name;
        EXPECT_EQ(!items[i].Preview.isEmpty(), expected[i].preview) << expected[i].name;
    }
    EXPECT_EQ(items[0].Preview, QUrl::fromLocalFile(shouting));

    EXPECT_EQ(picker->lastTitle, QStringLiteral("选择附件"));
    ASSERT_EQ(picker->lastFilters.size(), 2);
    EXPECT_EQ(picker->lastFilters[0].name, QStringLiteral("图片文件"));
    EXPECT_EQ(picker->lastFilters[0].patterns.join(' '), QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp"));
    EXPECT_EQ(picker->lastFilters[1].name, QStringLiteral("所有文件"));
    EXPECT_EQ(picker->lastFilters[1].patterns, QStringList{QStringLiteral("*")});
}

TEST_F(FeedbackPage, ThePickerStatesAndFailures)
{
    picker->choice = {makeFile(QStringLiteral("a.txt"), "a")};
    picker->state = AttachmentPicker::Availability::NoWindow;
    run(page->AddAttachmentAsync());
    EXPECT_TRUE(toasts.shown.empty());

    picker->state = AttachmentPicker::Availability::NoPicker;
    run(page->AddAttachmentAsync());
    EXPECT_EQ(toasts.shown, std::vector<Toast>({{QStringLiteral("抱歉，当前平台不支持选择文件"), NoticeKind::Error}}));

    picker->state = AttachmentPicker::Availability::Available;
    picker->failure = QStringLiteral("dialog crashed");
    run(page->AddAttachmentAsync());
    EXPECT_EQ(page->StatusMessage(), QStringLiteral("添加附件失败: dialog crashed"));
    EXPECT_EQ(page->Attachments()->count(), 0);
}

TEST_F(FeedbackPage, RemovingOneOfTwoEqualEntriesLeavesTheOther)
{
    const QString file = makeFile(QStringLiteral("same.txt"), "s");
    attach({file, file});
    ASSERT_EQ(page->Attachments()->count(), 2);
    const FeedbackAttachment first = page->Attachments()->items().first();
    page->RemoveAttachmentCommand()->execute(QVariant::fromValue(first));
    EXPECT_EQ(attachedNames(), QStringList{QStringLiteral("same.txt")});
    page->RemoveAttachment(FeedbackAttachment{.FilePath = QStringLiteral("/elsewhere"), .FileName = {}, .FileSize = 0, .Preview = {}});
    EXPECT_EQ(page->Attachments()->count(), 1);
}
