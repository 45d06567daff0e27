#pragma once

#include "Wire.h"

#include <QByteArray>

namespace Dmtp {

class ByteReader;
class ByteWriter;

// The sender's description of a file; times are .NET DateTime binary values, kept as sent.
struct RemoteFileInfo {
    qint64 LastWriteTime = 0;
    qint64 LastAccessTime = 0;
    qint64 CreationTime = 0;
    qint32 Attributes = 0;
    NString FullName;
    NString Name;
    NString MD5;
    qint64 Length = 0;

    void write(ByteWriter &writer) const;
    static RemoteFileInfo read(ByteReader &reader);
    bool operator==(const RemoteFileInfo &) const = default;
};

// Router header with Sign and Status before Message (resource-info and small-file packages).
struct RouterHeaderA {
    NString SourceId;
    NString TargetId;
    qint32 Sign = 0;
    quint8 Status = 0;
    NString Message;

    void write(ByteWriter &writer) const;
    static RouterHeaderA read(ByteReader &reader);
    // The header of the answer: ids swapped, Sign kept, the given status and message.
    RouterHeaderA answer(quint8 status, NString message = std::nullopt) const;
    bool operator==(const RouterHeaderA &) const = default;
};

// Router header with Message before Sign and Status (section, finish and channel packages).
struct RouterHeaderB {
    NString SourceId;
    NString TargetId;
    NString Message;
    qint32 Sign = 0;
    quint8 Status = 0;

    void write(ByteWriter &writer) const;
    static RouterHeaderB read(ByteReader &reader);
    RouterHeaderB answer(quint8 status, NString message = std::nullopt) const;
    bool operator==(const RouterHeaderB &) const = default;
};

// Flags 30, 31, 34, 35.
struct FileTransferRouterPackage {
    RouterHeaderA Header;
    qint32 ContinuationIndex = 0;
    NString Path;
    qint32 ResourceHandle = 0;
    qint32 FileSectionSize = 512 * 1024;
    std::optional<RemoteFileInfo> FileInfo;
    std::optional<Dmtp::Metadata> Metadata;

    QByteArray encode() const;
    static FileTransferRouterPackage decode(const QByteArray &body);
    bool operator==(const FileTransferRouterPackage &) const = default;
};

// Flags 40 to 43.
struct WaitSmallFilePackage {
    RouterHeaderA Header;
    NString Path;
    std::optional<Dmtp::Metadata> Metadata;
    std::optional<RemoteFileInfo> FileInfo;
    std::optional<QByteArray> Data;

    QByteArray encode() const;
    static WaitSmallFilePackage decode(const QByteArray &body);
    bool operator==(const WaitSmallFilePackage &) const = default;
};

enum class FileSectionStatus : quint8 { Default = 0, Transferring, Transferred, Fail, Finished };

struct FileSection {
    FileSectionStatus Status = FileSectionStatus::Default;
    qint32 ResourceHandle = 0;
    qint64 Offset = 0;
    qint32 Length = 0;
    qint32 Index = 0;

    bool operator==(const FileSection &) const = default;
};

// Flags 32, 33, 36, 37.
struct WaitFileSection {
    RouterHeaderB Header;
    std::optional<Dmtp::FileSection> FileSection;
    std::optional<QByteArray> Value;

    QByteArray encode() const;
    static WaitFileSection decode(const QByteArray &body);
    bool operator==(const WaitFileSection &) const = default;
};

// Flags 38, 39.
struct WaitFinishedPackage {
    RouterHeaderB Header;
    qint32 ResourceHandle = 0;
    std::optional<Dmtp::Metadata> Metadata;
    quint8 Code = 0;

    QByteArray encode() const;
    static WaitFinishedPackage decode(const QByteArray &body);
    bool operator==(const WaitFinishedPackage &) const = default;
};

// Flags 7 and 8: the peer asks for a channel; this client does not offer channels.
struct WaitCreateChannelPackage {
    RouterHeaderB Header;
    bool Random = false;
    qint32 ChannelId = 0;
    std::optional<Dmtp::Metadata> Metadata;

    QByteArray encode() const;
    static WaitCreateChannelPackage decode(const QByteArray &body);
    bool operator==(const WaitCreateChannelPackage &) const = default;
};

} // namespace Dmtp
