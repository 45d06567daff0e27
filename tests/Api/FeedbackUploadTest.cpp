// The feedback form as the service receives it: the part "data" first, then the attachments
// that exist, in order, with both file-name forms; missing ones left out with a warning; every
// attempt built anew.
#include "ApiTestSupport.h"

#include "API.h"
#include "GlobalData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ApiTest;
using Json = nlohmann::json;

namespace {

constexpr const char *Feedback = "/atenant/feedback/pc/add";

// Fixes the scenario, the token and the global machine details that go into the form, so the tests
// can compare exact text. A test that needs another scenario replaces the one set here.
class FeedbackUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &FakePrintService::instance();
        fake->setScenario(FakePrintService::answering(Feedback, {{"code", 0}, {"msg", "感谢您的反馈"}, {"data", "ok"}}));
        signIn(QStringLiteral("tok"));
        GlobalData::os = QStringLiteral("Unix 6.1.0");
        GlobalData::myIps = {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
    }
    void TearDown() override { signOut(); }

    // Creates a file in the test's temporary folder and returns its path. The QFile closes on
    // return, which flushes the content before the upload reads it. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    static std::string sha256(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    }

    FakePrintService *fake = nullptr;
    // Created anew for each test and removed with its files when the fixture goes.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FeedbackUpload, PartsArriveInOrderWithBothFileNamesAndMissingFilesLeftOut)
{
    // Line breaks, a line that starts like a multipart boundary, and 5000 control bytes: content
    // that a text conversion or a careless split of the form would damage.
    const QByteArray pdf = QByteArray("%PDF-1.4\r\n--not-a-boundary\r\n") + QByteArray(5000, '\x01');
    const QString chinese = makeFile(QStringLiteral("报告 2026.pdf"), pdf);
    // Only the path is made, never the file. It stands between two real files, so leaving it out
    // must not disturb their order.
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
    const QString png = makeFile(QStringLiteral("photo.png"), "\x89PNG");
    LogCapture log;

    const auto result = run(API::SubmitFeedbackAsync(QStringLiteral("打印问题"), QStringLiteral("无法打印\n第二行"),
                                                     QStringList{chinese, missing, png}, QStringLiteral("LOG-EXCERPT")));

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->msg, QStringLiteral("感谢您的反馈"));
    const Json requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    const Json &request = requests[0];
    EXPECT_EQ(request["problems"], Json::array()) << request["problems"].dump();
    const Json &parts = request["parts"];
    // Three attachments were named and one is missing: the data part plus two files.
    ASSERT_EQ(parts.size(), 3u);

    const Json data = Json::parse(parts[0]["text"].get<std::string>());
    EXPECT_EQ(parts[0]["disposition"], "form-data; name=\"data\"");
    EXPECT_EQ(data["category"], "打印问题");
    EXPECT_EQ(data["notes"], "无法打印\n第二行");
    EXPECT_EQ(data["ipAddress"], "192.168.1.20,10.0.0.5");
    EXPECT_EQ(data["osInfo"], "Unix 6.1.0");

    EXPECT_EQ(parts[1]["fileName"], "报告 2026.pdf");
    EXPECT_EQ(parts[1]["fileNameStar"], "报告 2026.pdf");
    // The Chinese name needs both encodings: Base64 of its UTF-8 bytes in filename, percent
    // escapes in filename*, where the space becomes %20. The plain ASCII name of the second file
    // stands unencoded and without quotes in both.
    EXPECT_EQ(parts[1]["disposition"],
              "form-data; name=\"files\"; filename=\"=?utf-8?B?5oql5ZGKIDIwMjYucGRm?=\"; "
              "filename*=utf-8''%E6%8A%A5%E5%91%8A%202026.pdf");
    EXPECT_EQ(parts[1]["contentType"], "image/jpeg");
    // Comparing digests shows that all the bytes arrived unchanged and keeps a failure message
    // short.
    EXPECT_EQ(parts[1]["sha256"], sha256(pdf));
    EXPECT_EQ(parts[2]["disposition"], "form-data; name=\"files\"; filename=photo.png; filename*=utf-8''photo.png");
    EXPECT_EQ(parts[2]["contentType"], "image/jpeg");

    EXPECT_EQ(log.count("warning|File not found: " + missing.toStdString()), 1) << log.all();
    // The excerpt passed as the last argument must not appear anywhere in the recorded request.
    EXPECT_EQ(request.dump().find("LOG-EXCERPT"), std::string::npos);
}

TEST_F(FeedbackUpload, WithoutAttachmentsTheFormHasTheDataPartAlone)
{
    const QString folder = dir.path();
    // No list, an empty list and a list holding only a folder must all lead to the same form.
    const std::optional<QStringList> cases[] = {std::nullopt, QStringList{}, QStringList{folder}};
    for (const auto &paths : cases) {
        // Set again in each round to clear the records; otherwise the second round would find two
        // requests.
        fake->setScenario(FakePrintService::answering(Feedback, {{"code", 0}, {"data", "ok"}}));
        LogCapture log;
        ASSERT_TRUE(run(API::SubmitFeedbackAsync(QStringLiteral("a"), QStringLiteral("b"), paths, QString())).has_value());
        const Json requests = fake->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["problems"], Json::array());
        EXPECT_EQ(requests[0]["parts"].size(), 1u);
        // A folder is no file: it is left out like a missing one.
        EXPECT_EQ(log.count("File not found: "), paths && !paths->isEmpty() ? 1 : 0);
    }
}

// The first attempt loses its connection after the form was built, and the second must send a
// complete form again, file content included.
TEST_F(FeedbackUpload, EveryAttemptBuildsTheFormAnew)
{
    fake->setScenario(FakePrintService::calls(Feedback, {{{"drop", true}}, {{"code", 0}, {"data", "ok"}}}));
    const QString file = makeFile(QStringLiteral("a.txt"), "abc");
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    LogCapture log;

    ASSERT_TRUE(run(API::SubmitFeedbackAsync(QStringLiteral("a"), QStringLiteral("b"), QStringList{missing, file}, QString()))
                    .has_value());

    const Json requests = fake->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Differing boundaries show that the second form is a new one and not the first sent twice.
    EXPECT_NE(requests[0]["boundary"], requests[1]["boundary"]);
    for (const auto &r : requests) {
        ASSERT_EQ(r["parts"].size(), 2u);
        EXPECT_EQ(r["parts"][1]["text"], "abc");
    }
    // One warning per attempt: the missing file is looked for again each time the form is built.
    EXPECT_EQ(log.count("File not found: "), 2);
    EXPECT_EQ(log.count("error|Failed SubmitFeedback #0"), 1);
}
