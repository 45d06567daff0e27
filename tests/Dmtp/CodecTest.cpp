#include "Codec/ByteReader.h"
#include "Codec/ByteWriter.h"
#include "Codec/CoreMessages.h"
#include "Codec/FileTransferPackages.h"
#include "Codec/Frame.h"
#include "Codec/ProtocolFlags.h"
#include "Codec/Status.h"
#include "WireExamples.h"

#include <gtest/gtest.h>

using namespace Dmtp;
using namespace WireExamples;

namespace {

// Expects the bytes to hold exactly one frame: next() must deliver it and nothing may be left in
// the buffer.
Frame frameOf(const QByteArray &wire)
{
    FrameReader reader;
    reader.feed(wire);
    Frame frame;
    EXPECT_TRUE(reader.next(frame));
    EXPECT_EQ(reader.buffered(), 0);
    return frame;
}

const QString hostId = QStringLiteral("01-00-00-00");

// The file description that the push examples carry, used to compare all its fields at once.
RemoteFileInfo scanInfo()
{
    RemoteFileInfo info;
    // The constant has its top bit set and does not fit a signed 64-bit literal, hence the
    // unsigned suffix and the cast to a negative qint64.
    info.LastWriteTime = info.LastAccessTime = info.CreationTime = qint64(0x88DDA0B2E13D6B00ULL);
    info.Attributes = 0x20;
    info.FullName = QStringLiteral("D:\\Scans\\scan001.pdf");
    info.Name = QStringLiteral("scan001.pdf");
    // Matches the five bytes of "%PDF-" that the examples send as content.
    info.Length = 5;
    return info;
}

} // namespace

TEST(DmtpCodec, ExampleFramesCarryTheirOwnBodyLength)
{
    for (const QByteArray &wire : {handshakeCompact, handshakeAccepted, ping, pong, smallPushRequest, smallPushAnswer,
                                   pushInfoRequest, pushInfoAnswer, pushSectionRequest, pushSectionAnswer,
                                   finishedRequest, finishedAnswer, pullRequest, pullRefusal, textHello, closeBye}) {
        const Frame frame = frameOf(wire);
        // Encoding writes the length anew from the body, so equal bytes show that the length in
        // the example is right.
        EXPECT_EQ(encodeFrame(frame), wire);
    }
}

TEST(DmtpCodec, HandshakeRequestIsWrittenExactly)
{
    WaitVerify verify;
    verify.Token = QStringLiteral("abcd");
    // The entries are written in this order, and the comparison is on bytes, so reordering them
    // would fail the test.
    verify.Metadata = Metadata{{"lrrt", "a"}, {"UserId", "1001"}, {"UserName", QStringLiteral("张三")}};
    EXPECT_EQ(encodeFrame(Flags::HandshakeRequest, verify.toJson()), handshakeCompact);
}

TEST(DmtpCodec, HandshakeAnswerReadsInBothJsonForms)
{
    const WaitVerify compact = WaitVerify::fromJson(frameOf(handshakeAccepted).body);
    const QByteArray indented = "{\r\n  \"Token\": \"abcd\",\r\n  \"Metadata\": {\r\n    \"lrrt\": \"a\",\r\n"
                                "    \"UserId\": \"1001\",\r\n    \"UserName\": \"\\u5F20\\u4E09\"\r\n  },\r\n"
                                "  \"Id\": \"01-00-00-00\",\r\n  \"Message\": \"\\u64CD\\u4F5C\\u6210\\u529F\\u3002\",\r\n"
                                "  \"Sign\": 0,\r\n  \"Status\": 1\r\n}";
    // Property order and case of the names do not matter to a reader either.
    const QByteArray shuffled = R"({"status":1,"sign":0,"message":"操作成功。","id":"01-00-00-00","token":"abcd"})";
    for (const WaitVerify &answer : {compact, WaitVerify::fromJson(indented), WaitVerify::fromJson(shuffled)}) {
        EXPECT_EQ(answer.Status, HandshakeAccepted);
        EXPECT_EQ(answer.Id, hostId);
        EXPECT_EQ(answer.Message, QStringLiteral("操作成功。"));
        EXPECT_EQ(answer.Sign, 0);
        EXPECT_EQ(answer.Token, QStringLiteral("abcd"));
    }
    // The metadata keeps the order it was written in, in either form.
    const Metadata sent{{"lrrt", "a"}, {"UserId", "1001"}, {"UserName", QStringLiteral("张三")}};
    EXPECT_EQ(compact.Metadata, sent);
    EXPECT_EQ(WaitVerify::fromJson(indented).Metadata, sent);
}

TEST(DmtpCodec, PingAndPongAreWrittenExactly)
{
    WaitPing ping;
    ping.Sign = 1;
    ping.SourceId = hostId;
    // The local variable hides the example of the same name, so the example needs its namespace.
    EXPECT_EQ(encodeFrame(Flags::PingRequest, ping.toJson()), WireExamples::ping);
    EXPECT_EQ(encodeFrame(Flags::PingResponse, ping.pong().toJson()), WireExamples::pong);

    const WaitPing read = WaitPing::fromJson(frameOf(WireExamples::ping).body);
    EXPECT_EQ(read.Sign, 1);
    EXPECT_EQ(read.SourceId, hostId);
    // A field missing from the JSON stays unset instead of becoming an empty string.
    EXPECT_FALSE(read.TargetId);
}

TEST(DmtpCodec, MalformedJsonBodiesAreRejected)
{
    for (const QByteArray &body : {QByteArray(""), QByteArray("[1]"), QByteArray("{\"Sign\":\"x\"}"),
                                  QByteArray("{\"Status\":300}"), QByteArray("{\"Token\":5}"), QByteArray("{"),
                                  QByteArray("{\"Token\":\"\\ud800\"}"), QByteArray("{\"Token\":\"a\nb\"}"),
                                  QByteArray("{\"Token\":\"\xff\"}"), QByteArray("{\"Sign\":01}"), QByteArray("{} x"),
                                  QByteArray("{\"Sign\":2147483648}"), QByteArray(100, '[') + QByteArray(100, ']')}) {
        EXPECT_THROW(WaitVerify::fromJson(body), DecodeError) << body.constData();
    }
}

TEST(DmtpCodec, SmallPushRequestAndAnswer)
{
    const Frame frame = frameOf(smallPushRequest);
    ASSERT_EQ(frame.flag, Flags::PushSmallFileRequest);
    const WaitSmallFilePackage request = WaitSmallFilePackage::decode(frame.body);
    EXPECT_EQ(request.Header.SourceId, hostId);
    EXPECT_FALSE(request.Header.TargetId);
    EXPECT_EQ(request.Header.Sign, 5);
    EXPECT_FALSE(request.Header.Message);
    EXPECT_EQ(request.Path, QStringLiteral("scan001.pdf"));
    EXPECT_FALSE(request.Metadata);
    EXPECT_EQ(request.FileInfo, scanInfo());
    EXPECT_EQ(request.Data, QByteArray("%PDF-"));
    EXPECT_EQ(encodeFrame(frame.flag, request.encode()), smallPushRequest);

    // The answer starts from an empty package, so FileInfo and Data stay unset. It takes its
    // header from the request and names the full path under which the file was saved.
    WaitSmallFilePackage answer;
    answer.Header = request.Header.answer(quint8(Status::Success));
    answer.Path = QStringLiteral("C:\\Users\\u\\Documents\\TamSel\\scan001.pdf");
    answer.Metadata = request.Metadata;
    EXPECT_EQ(encodeFrame(Flags::PushSmallFileResponse, answer.encode()), smallPushAnswer);
}

TEST(DmtpCodec, LargePushPackagesRoundTrip)
{
    const FileTransferRouterPackage info = FileTransferRouterPackage::decode(frameOf(pushInfoRequest).body);
    EXPECT_EQ(info.Header.Sign, 6);
    EXPECT_EQ(info.ResourceHandle, 0x1234ABCD);
    EXPECT_EQ(info.FileSectionSize, 524288);
    EXPECT_EQ(info.FileInfo, scanInfo());
    EXPECT_EQ(encodeFrame(Flags::PushFileResourceInfoRequest, info.encode()), pushInfoRequest);

    // The answer repeats the request except for its header and the resource handle. The request's
    // 0x1234ABCD gives way to 0x0BADF00D, and the section and finish messages below use that new
    // handle.
    FileTransferRouterPackage accepted = info;
    accepted.Header = info.Header.answer(quint8(Status::Success));
    accepted.ResourceHandle = 0x0BADF00D;
    EXPECT_EQ(encodeFrame(Flags::PushFileResourceInfoResponse, accepted.encode()), pushInfoAnswer);

    const WaitFileSection section = WaitFileSection::decode(frameOf(pushSectionRequest).body);
    ASSERT_TRUE(section.FileSection);
    EXPECT_EQ(section.FileSection->Status, FileSectionStatus::Transferring);
    EXPECT_EQ(section.FileSection->ResourceHandle, 0x0BADF00D);
    EXPECT_EQ(section.FileSection->Length, 5);
    EXPECT_EQ(section.Value, QByteArray("%PDF-"));
    EXPECT_EQ(encodeFrame(Flags::PushFileSectionRequest, section.encode()), pushSectionRequest);

    // The answer to a section returns its description, now marked Finished, but not the data:
    // Value is left unset.
    WaitFileSection written;
    written.Header = section.Header.answer(quint8(Status::Success));
    written.FileSection = section.FileSection;
    written.FileSection->Status = FileSectionStatus::Finished;
    EXPECT_EQ(encodeFrame(Flags::PushFileSectionResponse, written.encode()), pushSectionAnswer);

    const WaitFinishedPackage finished = WaitFinishedPackage::decode(frameOf(finishedRequest).body);
    EXPECT_EQ(finished.ResourceHandle, 0x0BADF00D);
    EXPECT_EQ(finished.Code, quint8(ResultCode::Success));
    // Copied from the request, so handle and code are echoed and just the header changes.
    WaitFinishedPackage done = finished;
    done.Header = finished.Header.answer(quint8(Status::Success));
    EXPECT_EQ(encodeFrame(Flags::FinishedFileResourceInfoResponse, done.encode()), finishedAnswer);
}

TEST(DmtpCodec, PullRefusalEchoesTheRequest)
{
    FileTransferRouterPackage pull = FileTransferRouterPackage::decode(frameOf(pullRequest).body);
    EXPECT_EQ(pull.Path, QStringLiteral("C:\\secret.txt"));
    EXPECT_FALSE(pull.FileInfo);
    // Replacing the header is enough: path and the other fields go back as they were received.
    pull.Header = pull.Header.answer(quint8(Status::RemoteRefuse));
    EXPECT_EQ(encodeFrame(Flags::PullFileResourceInfoResponse, pull.encode()), pullRefusal);
}

TEST(DmtpCodec, PrimitiveEncodings)
{
    ByteWriter w;
    w.writeOptionalMetadata(Metadata{{"k", "v"}});
    EXPECT_EQ(w.bytes(), metadataKV);

    struct Case { const char *name; std::function<void(ByteWriter &)> write; QByteArray bytes; };
    // Null and empty must stay distinct. A BLOCK stores its length plus one, seven bits per byte
    // with the low bits first: null is 0, empty is 1, and 200 bytes give 201, whose low seven bits
    // 49 with the continuation bit make c9, followed by 01. Dates are written big-endian, unlike
    // other integers.
    const QList<Case> cases = {
        {"S8 null", [](ByteWriter &w) { w.writeS8(std::nullopt); }, hex("ff")},
        {"S8 empty", [](ByteWriter &w) { w.writeS8(QString("")); }, hex("00")},
        {"S16 null", [](ByteWriter &w) { w.writeS16(std::nullopt); }, hex("ffff")},
        {"S32 null", [](ByteWriter &w) { w.writeS32(std::nullopt); }, hex("ffffff7f")},
        {"S32 empty", [](ByteWriter &w) { w.writeS32(QString("")); }, hex("00000000")},
        {"BYTES null", [](ByteWriter &w) { w.writeBytes(std::nullopt); }, hex("ffffffff")},
        {"BLOCK null", [](ByteWriter &w) { w.writeBlock(std::nullopt); }, hex("00")},
        {"BLOCK empty", [](ByteWriter &w) { w.writeBlock(QByteArray()); }, hex("01")},
        {"BLOCK 200 bytes", [](ByteWriter &w) { w.writeBlock(QByteArray(200, 'x')); }, hex("c901") + QByteArray(200, 'x')},
        {"DateTime big-endian", [](ByteWriter &w) { w.writeDateTimeBinary(0x0102030405060708); }, hex("0102030405060708")},
        {"Int64 little-endian", [](ByteWriter &w) { w.writeInt64(0x0102030405060708); }, hex("0807060504030201")},
    };
    for (const Case &c : cases) {
        ByteWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.bytes().toHex(), c.bytes.toHex()) << c.name;
    }

    // Holds a null S8, an empty S8, a block of 200 bytes and an empty block. Each read takes up
    // where the last one stopped, so the order below must match.
    const QByteArray encoded = hex("ff 00 c901") + QByteArray(200, 'x') + hex("01");
    ByteReader r(encoded);
    EXPECT_FALSE(r.readS8());
    EXPECT_EQ(r.readS8(), QString(""));
    EXPECT_EQ(r.readBlock(), QByteArray(200, 'x'));
    EXPECT_EQ(r.readBlock(), QByteArray());
    // 255 bytes would need the length byte ff, which already means null, so the writer must
    // refuse.
    EXPECT_THROW(ByteWriter().writeS8(QString(255, 'a')), EncodeError);
}

TEST(DmtpCodec, TruncatedOrBrokenPackagesAreRejected)
{
    const QByteArray body = frameOf(smallPushRequest).body;
    // Cuts the body at each possible length, from nothing to one byte short. None may pass as a
    // complete package.
    for (int cut = 0; cut < body.size(); ++cut)
        EXPECT_THROW(WaitSmallFilePackage::decode(body.left(cut)), DecodeError) << cut;
    // One byte too many is an error as well, so the decoder has to check that it used up the body.
    EXPECT_THROW(WaitSmallFilePackage::decode(body + "x"), DecodeError);

    QByteArray badMarker = frameOf(finishedRequest).body;
    badMarker[badMarker.size() - 2] = 7; // the metadata marker
    EXPECT_THROW(WaitFinishedPackage::decode(badMarker), DecodeError);

    QByteArray hugeBlock = frameOf(pushSectionRequest).body;
    // Removes the data block at the end: one length byte, 06 for five bytes plus one, and the five
    // bytes of "%PDF-".
    hugeBlock.chop(6);
    // Announces a block of 4294967294 bytes (ffffffff less one) with nothing behind it. The
    // decoder must compare the length with what is left before it takes the data.
    hugeBlock += hex("ffffffff0f");
    EXPECT_THROW(WaitFileSection::decode(hugeBlock), DecodeError);
}

TEST(DmtpCodec, ResultText)
{
    EXPECT_EQ(Result::success().toString(), QStringLiteral("类型：Success，信息：操作成功。"));
    // The extra parentheses keep the macro from splitting the braces at their comma. No detail was
    // supplied for the status text, so nothing stands between its last colon and full stop.
    EXPECT_EQ((Result{ResultCode::Error, statusText(Status::RemoteRefuse)}).toString(),
              QStringLiteral("类型：Error，信息：远程终端拒绝该操作，反馈信息：。"));
}
