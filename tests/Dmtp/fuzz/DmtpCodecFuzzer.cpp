// libFuzzer target over the frame reader, every package decoder, and one client-side session
// of a print-host link: the frames of each input go, in order, through the client's
// plug-in chain into the file-transfer feature and the scan-file plug-in, which write into a
// temporary scan folder. Built and run by scripts/test.d/fuzz-dmtp.sh with clang; not part of
// the CMake build.
#include "Client/TcpDmtpClient.h"
#include "Codec/CoreMessages.h"
#include "Codec/FileTransferPackages.h"
#include "Codec/Frame.h"
#include "Codec/ProtocolFlags.h"
#include "FileTransfer/DmtpFileTransferFeature.h"
#include "Logging/DmtpLogger.h"
#include "MyFilePlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>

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

// What the log does with outside texts, without the cost of a file per line.
class EscapingLogger : public DmtpLogger {
public:
    void log(LogLevel, const QString &text) override
    {
        if (escapeControls(text).contains(QLatin1Char('\n')))
            __builtin_trap();
    }
};

// One client with the application's file plug-ins, made once; its link is never connected,
// so whatever it answers goes nowhere.
struct Session {
    Session()
    {
        root.setAutoRemove(true);
        scanFolder = QDir(root.path()).filePath(QStringLiteral("TamSel"));
        client.Setup(DmtpConfig()
                         .SetRemoteIPHost(QStringLiteral("127.0.0.1:1"))
                         .SetLogger(std::make_shared<EscapingLogger>())
                         .ConfigurePlugins([this](DmtpPluginManager &plugins) {
                             feature = plugins.Add<DmtpFileTransferFeature>();
                             plugins.Add<MyFilePlugin>(std::make_shared<EscapingLogger>(), scanFolder);
                             plugins.AddReceived([](TcpDmtpClient &, DmtpMessageEventArgs &e) {
                                 (void)escapeControls(QString::fromUtf8(e.Body));
                                 e.InvokeNext();
                             });
                         }));
    }

    // A real host rewrites its sections to the handle the client answered with; inputs name
    // those handles by their number in the conversation (0 = the first push's).
    Frame withLearnedHandle(const Frame &frame) const
    {
        const auto learned = [this](qint32 handle) {
            return handle >= 0 && handle < handles.size() ? handles[handle] : handle;
        };
        try {
            if (frame.flag == Flags::PushFileSectionRequest) {
                WaitFileSection section = WaitFileSection::decode(frame.body);
                if (section.FileSection)
                    section.FileSection->ResourceHandle = learned(section.FileSection->ResourceHandle);
                return {frame.flag, section.encode()};
            }
            if (frame.flag == Flags::FinishedFileResourceInfoRequest) {
                WaitFinishedPackage finished = WaitFinishedPackage::decode(frame.body);
                finished.ResourceHandle = learned(finished.ResourceHandle);
                return {frame.flag, finished.encode()};
            }
        } catch (const std::exception &) {
        }
        return frame;
    }

    // As the link's session hands on a frame of flag 20 or more.
    void deliver(const Frame &received)
    {
        if (received.flag < Flags::FirstApplication)
            return;
        const Frame frame = withLearnedHandle(received);
        try {
            if (Flags::isFileTransfer(frame.flag)) {
                const auto answer = feature->handle(client, frame);
                if (answer && answer->flag == Flags::PushFileResourceInfoResponse) {
                    const auto info = FileTransferRouterPackage::decode(answer->body);
                    if (info.Header.Status == quint8(Status::Success))
                        handles.append(info.ResourceHandle);
                }
            } else {
                DmtpMessageEventArgs e;
                e.ProtocolFlag = frame.flag;
                e.Body = frame.body;
                client.PluginManager().RaiseReceived(client, e);
            }
        } catch (const std::exception &) {
            // the session logs a failing plug-in and goes on
        }
        if (feature->openTransfers() > DmtpFileTransferFeature::MaxOpenTransfersPerLink ||
            DmtpFileTransferFeature::openTransfersInProcess() > DmtpFileTransferFeature::MaxOpenTransfersPerProcess)
            __builtin_trap();
    }

    // The link ends: nothing may be left open, and nothing may be outside the scan folder.
    void endOfLink()
    {
        ClosedEventArgs closed;
        client.PluginManager().RaiseClosed(client, closed);
        handles.clear();
        if (feature->openTransfers() != 0)
            __builtin_trap();
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.absoluteFilePath() == scanFolder)
                continue;
            if (entry.absolutePath() != scanFolder || !entry.isFile() || entry.isSymLink())
                __builtin_trap();
            if (entry.fileName().endsWith(DmtpFileTransferFeature::TempSuffix))
                __builtin_trap(); // a temporary file outlived its transfer
            QFile::remove(entry.absoluteFilePath());
        }
    }

    QTemporaryDir root;
    QString scanFolder;
    TcpDmtpClient client;
    std::shared_ptr<DmtpFileTransferFeature> feature;
    QList<qint32> handles;
};

Session *session = nullptr;
std::ostringstream discarded;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    std::cout.rdbuf(discarded.rdbuf()); // the scan plug-in prints each transfer's metadata
    session = new Session;
    return 0;
}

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
        while (reader.next(frame)) {
            everyDecoder(frame.body);
            session->deliver(frame);
        }
        if (reader.buffered() > fed)
            __builtin_trap();
    }
    session->endOfLink();
    discarded.str({});
    // The input itself as a body, for the decoders that no frame header reached.
    everyDecoder(input);
    return 0;
}
