/*
 * Checks that FrameReader finds the same frames however a stream is cut, and that a bad header
 * stops it for good. feed() adds bytes and next() is called until it returns false, since one read
 * can complete several frames. A header takes 8 bytes: "dm", a 16-bit flag and a 32-bit body
 * length, high byte first.
 */
#include "Codec/Frame.h"
#include "WireExamples.h"

#include <gtest/gtest.h>

using namespace Dmtp;

namespace {

QList<Frame> readAll(FrameReader &reader)
{
    QList<Frame> frames;
    Frame frame;
    while (reader.next(frame))
        frames.append(frame);
    return frames;
}

} // namespace

TEST(DmtpFrameReader, SplitAndCoalescedReadsGiveTheSameFrames)
{
    const QByteArray stream = WireExamples::ping + WireExamples::textHello + encodeFrame(9, {}) + WireExamples::closeBye;
    const QList<Frame> expected = {{5, WireExamples::ping.mid(8)}, {100, "hello"}, {9, {}}, {0, "bye"}};

    // 7, 8 and 9 cut just before, at and after the end of the first header; 1 splits everything,
    // and the full size delivers all frames at once.
    for (int chunk : {1, 2, 7, 8, 9, 50, int(stream.size())}) {
        FrameReader reader;
        QList<Frame> frames;
        for (int pos = 0; pos < stream.size(); pos += chunk) {
            reader.feed(QByteArrayView(stream).sliced(pos, qMin<qsizetype>(chunk, stream.size() - pos)));
            frames += readAll(reader);
        }
        EXPECT_EQ(frames, expected) << "chunk " << chunk;
        EXPECT_EQ(reader.buffered(), 0);
        EXPECT_FALSE(reader.failed());
    }
}

TEST(DmtpFrameReader, WrongMagicOrOversizeBodyFailsForGood)
{
    struct Case { const char *name; QByteArray bytes; };
    // 00a00001 is 10485761, one more than 10 × 1024 × 1024.
    const QList<Case> cases = {
        {"wrong magic", QByteArray("xm\0\5\0\0\0\0", 8)},
        {"over 10 MiB", QByteArray::fromHex("646d000500a00001")},
        {"negative length", QByteArray::fromHex("646d0005ffffffff")},
    };
    for (const Case &c : cases) {
        FrameReader reader;
        reader.feed(c.bytes);
        Frame frame;
        EXPECT_FALSE(reader.next(frame)) << c.name;
        EXPECT_TRUE(reader.failed()) << c.name;
        // A valid frame after the failure must not bring the reader back.
        reader.feed(WireExamples::ping);
        EXPECT_FALSE(reader.next(frame)) << c.name << ": no frame after the failure";
    }
}

TEST(DmtpFrameReader, BodyOfExactlyTheLimitIsAccepted)
{
    FrameReader reader;
    reader.feed(encodeFrame(36, QByteArray(MaxBodySize, 'z')));
    Frame frame;
    ASSERT_TRUE(reader.next(frame));
    EXPECT_EQ(frame.body.size(), MaxBodySize);
}
