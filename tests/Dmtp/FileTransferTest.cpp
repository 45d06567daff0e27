#include "ClientFixture.h"

#include "Codec/ProtocolFlags.h"

#include <QFile>

namespace {

QString writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 131 + 17) & 0xff);
    file.write(data);
    return path;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class DmtpFileTransfer : public ClientFixture {
protected:
    void SetUp() override
    {
        host = std::make_unique<FakeHostProcess>(QStringList{"--section-size", "1024"});
        client = makeClient(host->hostAndPort());
        ASSERT_TRUE(connect(*client).ok());
        host->waitFor("HANDSHAKE");
    }

    QTemporaryDir source;
    std::unique_ptr<FakeHostProcess> host;
    std::unique_ptr<Dmtp::TcpDmtpClient> client;
};

TEST_F(DmtpFileTransfer, LargePushesArriveWhole)
{
    // 3072 bytes is an exact multiple of the section size: the last section has no bytes.
    for (qint64 size : {qint64(3072), qint64(2500), qint64(0), qint64(10)}) {
        const QString name = QStringLiteral("scan-%1.pdf").arg(size);
        const QString sent = writeFile(source.filePath(name), size);
        host->command(QStringLiteral("push %1 D:\\Scans\\%2").arg(FakeHostProcess::file(sent), name));
        EXPECT_EQ(host->waitFor("PUSH-RESULT").section(' ', 1, 2), "step=finish status=1") << size;
        EXPECT_EQ(contents(folder.filePath(name)), contents(sent)) << size;
    }
    EXPECT_EQ(folderEntries().filter(".dmtpfile"), QStringList());
    ASSERT_EQ(saver->results().size(), 4);
    EXPECT_EQ(saver->results()[0].code, Dmtp::ResultCode::Success);
    EXPECT_EQ(saver->results()[0].name, "scan-3072.pdf");
    EXPECT_EQ(feature->openTransfers(), 0);
}

TEST_F(DmtpFileTransfer, SmallPushIsSavedAndNamedInTheEvent)
{
    const QString sent = writeFile(source.filePath("scan001.pdf"), 5000);
    host->command(QStringLiteral("smallpush %1 scan001.pdf").arg(FakeHostProcess::file(sent)));
    const QString result = host->waitFor("SMALLPUSH-RESULT");
    EXPECT_TRUE(result.startsWith("SMALLPUSH-RESULT status=1 path=" + folder.filePath("scan001.pdf"))) << result.toStdString();
    EXPECT_EQ(contents(folder.filePath("scan001.pdf")), contents(sent));
    ASSERT_TRUE(TestSupport::runUntil([&] { return saver->results().size() == 1; }));
    EXPECT_EQ(saver->results()[0].type, Dmtp::TransferType::SmallPush);
    EXPECT_EQ(saver->results()[0].name, "scan001.pdf");
}

TEST_F(DmtpFileTransfer, PullsAreRefused)
{
    host->command("pull C:\\secret.txt");
    EXPECT_EQ(host->waitFor("PULL-RESULT"), "PULL-RESULT status=12");
    host->command("smallpull C:\\secret.txt");
    EXPECT_EQ(host->waitFor("SMALLPULL-RESULT"), "SMALLPULL-RESULT status=12 data=null");
}

TEST_F(DmtpFileTransfer, LinkDroppedMidTransferLeavesNothingAndALaterPushSucceeds)
{
    const QString sent = writeFile(source.filePath("big.pdf"), 10 * 1024);
    host->command("cut-after 3");
    host->command(QStringLiteral("push %1 big.pdf").arg(FakeHostProcess::file(sent)));
    EXPECT_FALSE(host->waitFor("PUSH-CUT").isEmpty());
    // The client reconnects on its own; the cut file never shows up, not even half.
    ASSERT_FALSE(host->waitFor("HANDSHAKE id=02-00-00-00").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online(); }));
    EXPECT_EQ(folderEntries(), QStringList());

    host->command(QStringLiteral("push %1 big.pdf").arg(FakeHostProcess::file(sent)));
    EXPECT_EQ(host->waitFor("PUSH-RESULT").section(' ', 1, 2), "step=finish status=1");
    EXPECT_EQ(contents(folder.filePath("big.pdf")), contents(sent));
    EXPECT_EQ(folderEntries(), QStringList{"big.pdf"});
}

TEST_F(ClientFixture, AStalledPushIsForgottenWhileTheLinkStays)
{
    FakeHostProcess host({"--section-size", "1024"});
    // The partial file must still be there when the test looks, right after the stall.
    auto client = makeClient(host.hostAndPort(), {.idleTransferMs = 3000});
    ASSERT_TRUE(connect(*client).ok());
    QTemporaryDir source;
    const QString sent = writeFile(source.filePath("slow.pdf"), 5000);
    host.command("stall-after 2");
    host.command(QStringLiteral("push %1 slow.pdf").arg(FakeHostProcess::file(sent)));
    ASSERT_FALSE(host.waitFor("PUSH-STALLED").isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{"slow.pdf.dmtpfile"});
    EXPECT_TRUE(TestSupport::runUntil([&] { return folderEntries().isEmpty(); }));
    EXPECT_TRUE(client->Online());
}

// The feature on its own, fed packages directly: what a misbehaving host gets back.
class DmtpPushChecks : public ClientFixture {
protected:
    void SetUp() override
    {
        client = makeClient(QStringLiteral("127.0.0.1:1"), {.reconnection = false});
        feature = std::dynamic_pointer_cast<Dmtp::DmtpFileTransferFeature>(client->PluginManager().plugins()[0]);
    }

    // Announces a file to `on` (by default this fixture's client); gives the answer.
    Dmtp::FileTransferRouterPackage announceTo(Dmtp::TcpDmtpClient &on, Dmtp::DmtpFileTransferFeature &to, const QString &name,
                                               qint64 length = 2500, qint32 sectionSize = 1024)
    {
        Dmtp::FileTransferRouterPackage request;
        request.Header.SourceId = QStringLiteral("01-00-00-00");
        request.Header.Sign = 1;
        request.Path = name;
        request.FileSectionSize = sectionSize;
        request.FileInfo = Dmtp::RemoteFileInfo{};
        request.FileInfo->Name = name;
        request.FileInfo->Length = length;
        const auto answer = to.handle(on, {Dmtp::Flags::PushFileResourceInfoRequest, request.encode()});
        return Dmtp::FileTransferRouterPackage::decode(answer->body);
    }

    // Announces a 2500-byte file in 1024-byte sections; gives the client's handle.
    qint32 announce(const QString &name = "a.pdf")
    {
        const auto info = announceTo(*client, *feature, name);
        EXPECT_EQ(info.Header.Status, quint8(Dmtp::Status::Success));
        EXPECT_EQ(info.Header.TargetId, QStringLiteral("01-00-00-00"));
        EXPECT_FALSE(info.Header.SourceId);
        return info.ResourceHandle;
    }

    Dmtp::WaitFileSection section(qint32 handle, qint32 index, qint64 offset, qint32 length, qsizetype dataLength)
    {
        Dmtp::WaitFileSection request;
        request.Header.SourceId = QStringLiteral("01-00-00-00");
        request.Header.Sign = 2;
        request.FileSection = Dmtp::FileSection{Dmtp::FileSectionStatus::Transferring, handle, offset, length, index};
        request.Value = QByteArray(dataLength, 'x');
        const auto answer = feature->handle(*client, {Dmtp::Flags::PushFileSectionRequest, request.encode()});
        return Dmtp::WaitFileSection::decode(answer->body);
    }

    quint8 finish(qint32 handle)
    {
        Dmtp::WaitFinishedPackage request;
        request.Header.Sign = 3;
        request.ResourceHandle = handle;
        request.Code = quint8(Dmtp::ResultCode::Success);
        const auto answer = feature->handle(*client, {Dmtp::Flags::FinishedFileResourceInfoRequest, request.encode()});
        return Dmtp::WaitFinishedPackage::decode(answer->body).Header.Status;
    }

    std::unique_ptr<Dmtp::TcpDmtpClient> client;
};

TEST_F(DmtpPushChecks, SectionsThatDoNotMatchTheAnnouncedFileAreRefused)
{
    const qint32 handle = announce();
    struct Case { const char *name; qint32 index; qint64 offset; qint32 length; qsizetype data; quint8 status; };
    const QList<Case> cases = {
        {"wrong offset", 1, 1000, 1024, 1024, quint8(Dmtp::Status::Exception)},
        {"wrong length", 1, 1024, 1000, 1000, quint8(Dmtp::Status::Exception)},
        {"data longer than the section", 2, 2048, 452, 1024, quint8(Dmtp::Status::Exception)},
        {"index past the end", 3, 3072, 0, 0, quint8(Dmtp::Status::Exception)},
        {"negative index", -1, -1024, 1024, 1024, quint8(Dmtp::Status::Exception)},
        {"unknown handle", 0, 0, 1024, 1024, quint8(Dmtp::Status::ResourceHandleNotFind)},
    };
    for (const Case &c : cases) {
        const qint32 target = c.status == quint8(Dmtp::Status::ResourceHandleNotFind) ? handle + 1 : handle;
        const Dmtp::WaitFileSection answer = section(target, c.index, c.offset, c.length, c.data);
        EXPECT_EQ(answer.Header.Status, c.status) << c.name;
        EXPECT_FALSE(answer.Value) << c.name;
    }
    // Nothing counted: the file is unfinished and never gets its final name.
    EXPECT_EQ(finish(handle), quint8(Dmtp::Status::HasUnFinished));
    EXPECT_EQ(folderEntries(), QStringList());
    EXPECT_EQ(finish(handle), quint8(Dmtp::Status::ResourceHandleNotFind));
}

TEST_F(DmtpPushChecks, AWholeFileIsRenamedButNeverOverAnExistingOne)
{
    for (bool taken : {false, true}) {
        if (taken)
            writeFile(folder.filePath("a.pdf"), 3);
        const qint32 handle = announce();
        EXPECT_EQ(section(handle, 0, 0, 1024, 1024).FileSection->Status, Dmtp::FileSectionStatus::Finished);
        EXPECT_EQ(section(handle, 1, 1024, 1024, 1024).Header.Status, quint8(Dmtp::Status::Success));
        EXPECT_EQ(section(handle, 2, 2048, 452, 452).Header.Status, quint8(Dmtp::Status::Success));
        EXPECT_EQ(finish(handle), taken ? quint8(Dmtp::Status::Exception) : quint8(Dmtp::Status::Success));
        EXPECT_EQ(QFileInfo(folder.filePath("a.pdf")).size(), taken ? 3 : 2500);
        std::ignore = QFile::remove(folder.filePath("a.pdf"));
    }
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(DmtpPushChecks, APlugInsHoldOnTheNameLastsAsLongAsTheTransfer)
{
    const qint32 finished = announce();
    EXPECT_TRUE(saver->reservationHeld());
    EXPECT_EQ(finish(finished), quint8(Dmtp::Status::HasUnFinished));
    EXPECT_FALSE(saver->reservationHeld());

    announce();
    EXPECT_TRUE(saver->reservationHeld());
    Dmtp::ClosedEventArgs closed;
    client->PluginManager().RaiseClosed(*client, closed);
    EXPECT_FALSE(saver->reservationHeld());
}

// A host that announces billions of one-byte sections gets its transfer; the client keeps
// account only of the sections that arrive.
TEST_F(DmtpPushChecks, AnnouncedSectionsCostNothingUntilTheyArrive)
{
    const qint64 huge = qint64(INT32_MAX) - 1; // INT32_MAX sections of one byte
    std::vector<qint32> handles;
    for (int i = 0; i < Dmtp::DmtpFileTransferFeature::MaxOpenTransfersPerLink; ++i) {
        const auto info = announceTo(*client, *feature, QStringLiteral("huge-%1.pdf").arg(i), huge, 1);
        ASSERT_EQ(info.Header.Status, quint8(Dmtp::Status::Success));
        handles.push_back(info.ResourceHandle);
    }
    EXPECT_EQ(section(handles[0], 0, 0, 1, 1).Header.Status, quint8(Dmtp::Status::Success));
    EXPECT_EQ(section(handles[0], 1, 1, 1, 1).Header.Status, quint8(Dmtp::Status::Success));
    EXPECT_EQ(section(handles[0], INT32_MAX, INT32_MAX, 1, 1).Header.Status, quint8(Dmtp::Status::Exception));
    for (qint32 handle : handles)
        EXPECT_EQ(finish(handle), quint8(Dmtp::Status::HasUnFinished));
    EXPECT_EQ(folderEntries(), QStringList());
}

TEST_F(DmtpPushChecks, OpenTransfersAreBoundedPerLinkAndPerProcess)
{
    using Feature = Dmtp::DmtpFileTransferFeature;
    const auto refusedWithoutATrace = [&](Dmtp::TcpDmtpClient &on, Feature &to, const QString &name) {
        const auto info = announceTo(on, to, name);
        EXPECT_EQ(info.Header.Status, quint8(Dmtp::Status::Exception)) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name + Feature::TempSuffix))) << name.toStdString();
    };
    for (int i = 0; i < Feature::MaxOpenTransfersPerLink; ++i)
        announce(QStringLiteral("first-%1.pdf").arg(i));
    refusedWithoutATrace(*client, *feature, "first-more.pdf");

    // More links until the process has its fill.
    struct Link {
        std::unique_ptr<Dmtp::TcpDmtpClient> client;
        std::shared_ptr<Feature> feature;
    };
    std::vector<Link> links;
    const auto newLink = [&] {
        Link link{makeClient(QStringLiteral("127.0.0.1:1"), {.reconnection = false}), nullptr};
        link.feature = std::dynamic_pointer_cast<Feature>(link.client->PluginManager().plugins()[0]);
        return link;
    };
    int open = Feature::MaxOpenTransfersPerLink;
    while (open < Feature::MaxOpenTransfersPerProcess) {
        links.push_back(newLink());
        for (int i = 0; i < Feature::MaxOpenTransfersPerLink && open < Feature::MaxOpenTransfersPerProcess; ++i, ++open) {
            const auto info = announceTo(*links.back().client, *links.back().feature, QStringLiteral("link%1-%2.pdf").arg(links.size()).arg(i));
            EXPECT_EQ(info.Header.Status, quint8(Dmtp::Status::Success));
        }
    }
    EXPECT_EQ(Feature::openTransfersInProcess(), Feature::MaxOpenTransfersPerProcess);
    Link last = newLink();
    refusedWithoutATrace(*last.client, *last.feature, "last.pdf");

    // A link that goes takes its transfers and their temporary files with it.
    links.pop_back();
    EXPECT_EQ(announceTo(*last.client, *last.feature, "last.pdf").Header.Status, quint8(Dmtp::Status::Success));
    EXPECT_EQ(folderEntries().size(), Feature::MaxOpenTransfersPerProcess - Feature::MaxOpenTransfersPerLink + 1);
}

TEST_F(DmtpPushChecks, IdleTransfersAreForgotten)
{
    // Long enough that the first section always comes in time, however slow the machine.
    feature = client->PluginManager().Add<Dmtp::DmtpFileTransferFeature>(2000);
    const qint32 handle = announce();
    EXPECT_EQ(section(handle, 0, 0, 1024, 1024).Header.Status, quint8(Dmtp::Status::Success));
    TestSupport::runUntil([] { return false; }, 2200);
    EXPECT_EQ(section(handle, 1, 1024, 1024, 1024).Header.Status, quint8(Dmtp::Status::ResourceHandleNotFind));
    EXPECT_EQ(folderEntries(), QStringList()); // the partial file went with the handle
}

TEST_F(DmtpPushChecks, BadAnnouncementsAreRefused)
{
    Dmtp::FileTransferRouterPackage request;
    request.Header.Sign = 9;
    request.Path = "x.pdf";
    for (qint32 sectionSize : {0, -5, 11 * 1024 * 1024}) {
        request.FileSectionSize = sectionSize;
        request.FileInfo = Dmtp::RemoteFileInfo{};
        const auto answer = feature->handle(*client, {Dmtp::Flags::PushFileResourceInfoRequest, request.encode()});
        EXPECT_EQ(Dmtp::FileTransferRouterPackage::decode(answer->body).Header.Status, quint8(Dmtp::Status::Exception));
    }
    request.FileSectionSize = 1024;
    request.FileInfo.reset();
    const auto noInfo = feature->handle(*client, {Dmtp::Flags::PushFileResourceInfoRequest, request.encode()});
    EXPECT_EQ(Dmtp::FileTransferRouterPackage::decode(noInfo->body).Header.Status, quint8(Dmtp::Status::Exception));
    EXPECT_THROW(feature->handle(*client, {Dmtp::Flags::PushFileSectionRequest, "garbage"}), Dmtp::DecodeError);
}
