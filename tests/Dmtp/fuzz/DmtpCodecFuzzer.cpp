// libFuzzer target over the frame reader and every package decoder. Built and run by
// scripts/test.d/fuzz-dmtp.sh with clang; not part of the CMake build.
#include "Codec/CoreMessages.h"
#include "Codec/FileTransferPackages.h"
#include "Codec/Frame.h"
#include "Codec/ProtocolFlags.h"

#include <cstddef>
#include <cstdint>

using namespace Dmtp;

namespace {

// A package that decodes must survive encoding and decoding again unchanged.
template <typename Package>
void roundTrip(const QByteArray &body)
{
    Package first;
    try {
        first = Package::decode(body);
    } catch (const DecodeError &) {
        return;
    }
    QByteArray again;
    try {
        again = first.encode();
    } catch (const EncodeError &) {
        return; // a text that grew past its length limit when invalid UTF-8 was replaced
    }
    if (!(Package::decode(again) == first))
        __builtin_trap();
}

template <typename Message>
void json(const QByteArray &body)
{
    try {
        const Message message = Message::fromJson(body);
        (void)Message::fromJson(message.toJson());
    } catch (const DecodeError &) {
    }
}

void everyDecoder(const QByteArray &body)
{
    roundTrip<FileTransferRouterPackage>(body);
    roundTrip<WaitSmallFilePackage>(body);
    roundTrip<WaitFileSection>(body);
    roundTrip<WaitFinishedPackage>(body);
    roundTrip<WaitCreateChannelPackage>(body);
    json<WaitVerify>(body);
    json<WaitPing>(body);
    json<WaitSetId>(body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The stream as TCP may cut it: the first byte picks the read size.
    FrameReader reader(1 << 20);
    const qsizetype chunk = size > 0 ? 1 + data[0] % 64 : 1;
    qsizetype fed = 0;
    for (qsizetype pos = 0; pos < input.size(); pos += chunk) {
        const QByteArrayView part = QByteArrayView(input).sliced(pos, qMin(chunk, input.size() - pos));
        reader.feed(part);
        fed += part.size();
        Frame frame;
        while (reader.next(frame))
            everyDecoder(frame.body);
        if (reader.buffered() > fed)
            __builtin_trap();
    }
    // The input itself as a body, for the decoders that no frame header reached.
    everyDecoder(input);
    return 0;
}
