#include "FileTransferPackages.h"

#include "ByteReader.h"
#include "ByteWriter.h"

namespace Dmtp {

namespace {

// A decoder must use the whole body; trailing bytes mean the layout was misread.
template <typename T>
T decodeWhole(const QByteArray &body, T (*read)(ByteReader &))
{
    ByteReader reader(body);
    T value = read(reader);
    if (reader.remaining() != 0)
        throw DecodeError("unexpected bytes after the package");
    return value;
}

} // namespace

void RemoteFileInfo::write(ByteWriter &w) const
{
    w.writeDateTimeBinary(LastWriteTime);
    w.writeDateTimeBinary(LastAccessTime);
    w.writeDateTimeBinary(CreationTime);
    w.writeInt32(Attributes);
    w.writeS32(FullName);
    w.writeS32(Name);
    w.writeS32(MD5);
    w.writeInt64(Length);
}

RemoteFileInfo RemoteFileInfo::read(ByteReader &r)
{
    RemoteFileInfo info;
    info.LastWriteTime = r.readDateTimeBinary();
    info.LastAccessTime = r.readDateTimeBinary();
    info.CreationTime = r.readDateTimeBinary();
    info.Attributes = r.readInt32();
    info.FullName = r.readS32();
    info.Name = r.readS32();
    info.MD5 = r.readS32();
    info.Length = r.readInt64();
    return info;
}

void RouterHeaderA::write(ByteWriter &w) const
{
    w.writeS8(SourceId);
    w.writeS8(TargetId);
    w.writeInt32(Sign);
    w.writeByte(Status);
    w.writeS16(Message);
}

RouterHeaderA RouterHeaderA::read(ByteReader &r)
{
    RouterHeaderA h;
    h.SourceId = r.readS8();
    h.TargetId = r.readS8();
    h.Sign = r.readInt32();
    h.Status = r.readByte();
    h.Message = r.readS16();
    return h;
}

RouterHeaderA RouterHeaderA::answer(quint8 status, NString message) const
{
    return {TargetId, SourceId, Sign, status, std::move(message)};
}

void RouterHeaderB::write(ByteWriter &w) const
{
    w.writeS8(SourceId);
    w.writeS8(TargetId);
    w.writeS16(Message);
    w.writeInt32(Sign);
    w.writeByte(Status);
}

RouterHeaderB RouterHeaderB::read(ByteReader &r)
{
    RouterHeaderB h;
    h.SourceId = r.readS8();
    h.TargetId = r.readS8();
    h.Message = r.readS16();
    h.Sign = r.readInt32();
    h.Status = r.readByte();
    return h;
}

RouterHeaderB RouterHeaderB::answer(quint8 status, NString message) const
{
    return {TargetId, SourceId, std::move(message), Sign, status};
}

QByteArray FileTransferRouterPackage::encode() const
{
    ByteWriter w;
    Header.write(w);
    w.writeInt32(ContinuationIndex);
    w.writeS32(Path);
    w.writeInt32(ResourceHandle);
    w.writeInt32(FileSectionSize);
    w.writePresence(FileInfo.has_value());
    if (FileInfo)
        FileInfo->write(w);
    w.writeOptionalMetadata(Metadata);
    return w.take();
}

FileTransferRouterPackage FileTransferRouterPackage::decode(const QByteArray &body)
{
    return decodeWhole<FileTransferRouterPackage>(body, [](ByteReader &r) {
        FileTransferRouterPackage p;
        p.Header = RouterHeaderA::read(r);
        p.ContinuationIndex = r.readInt32();
        p.Path = r.readS32();
        p.ResourceHandle = r.readInt32();
        p.FileSectionSize = r.readInt32();
        if (r.readPresence())
            p.FileInfo = RemoteFileInfo::read(r);
        p.Metadata = r.readOptionalMetadata();
        return p;
    });
}

QByteArray WaitSmallFilePackage::encode() const
{
    ByteWriter w;
    Header.write(w);
    w.writeS32(Path);
    w.writeOptionalMetadata(Metadata);
    w.writePresence(FileInfo.has_value());
    if (FileInfo)
        FileInfo->write(w);
    w.writeBytes(Data);
    return w.take();
}

WaitSmallFilePackage WaitSmallFilePackage::decode(const QByteArray &body)
{
    return decodeWhole<WaitSmallFilePackage>(body, [](ByteReader &r) {
        WaitSmallFilePackage p;
        p.Header = RouterHeaderA::read(r);
        p.Path = r.readS32();
        p.Metadata = r.readOptionalMetadata();
        if (r.readPresence())
            p.FileInfo = RemoteFileInfo::read(r);
        p.Data = r.readBytes();
        return p;
    });
}

QByteArray WaitFileSection::encode() const
{
    ByteWriter w;
    Header.write(w);
    w.writePresence(FileSection.has_value());
    if (FileSection) {
        w.writeByte(quint8(FileSection->Status));
        w.writeInt32(FileSection->ResourceHandle);
        w.writeInt64(FileSection->Offset);
        w.writeInt32(FileSection->Length);
        w.writeInt32(FileSection->Index);
    }
    w.writeBlock(Value);
    return w.take();
}

WaitFileSection WaitFileSection::decode(const QByteArray &body)
{
    return decodeWhole<WaitFileSection>(body, [](ByteReader &r) {
        WaitFileSection p;
        p.Header = RouterHeaderB::read(r);
        if (r.readPresence()) {
            Dmtp::FileSection s;
            const quint8 status = r.readByte();
            if (status > quint8(FileSectionStatus::Finished))
                throw DecodeError("bad section status");
            s.Status = FileSectionStatus(status);
            s.ResourceHandle = r.readInt32();
            s.Offset = r.readInt64();
            s.Length = r.readInt32();
            s.Index = r.readInt32();
            p.FileSection = s;
        }
        p.Value = r.readBlock();
        return p;
    });
}

QByteArray WaitFinishedPackage::encode() const
{
    ByteWriter w;
    Header.write(w);
    w.writeInt32(ResourceHandle);
    w.writeOptionalMetadata(Metadata);
    w.writeByte(Code);
    return w.take();
}

WaitFinishedPackage WaitFinishedPackage::decode(const QByteArray &body)
{
    return decodeWhole<WaitFinishedPackage>(body, [](ByteReader &r) {
        WaitFinishedPackage p;
        p.Header = RouterHeaderB::read(r);
        p.ResourceHandle = r.readInt32();
        p.Metadata = r.readOptionalMetadata();
        p.Code = r.readByte();
        return p;
    });
}

QByteArray WaitCreateChannelPackage::encode() const
{
    ByteWriter w;
    Header.write(w);
    w.writeBool(Random);
    w.writeInt32(ChannelId);
    w.writeOptionalMetadata(Metadata);
    return w.take();
}

WaitCreateChannelPackage WaitCreateChannelPackage::decode(const QByteArray &body)
{
    return decodeWhole<WaitCreateChannelPackage>(body, [](ByteReader &r) {
        WaitCreateChannelPackage p;
        p.Header = RouterHeaderB::read(r);
        p.Random = r.readBool();
        p.ChannelId = r.readInt32();
        p.Metadata = r.readOptionalMetadata();
        return p;
    });
}

} // namespace Dmtp
