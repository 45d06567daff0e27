#pragma once

#include "Wire.h"

#include <QByteArrayView>

namespace Dmtp {

// Reads the binary encodings that ByteWriter writes, over bytes the caller keeps alive.
// Every read checks the remaining length
// and throws DecodeError instead of reading past the body.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 readByte();
    bool readBool();
    quint16 readUInt16();
    qint32 readInt32();
    qint64 readInt64();
    qint64 readDateTimeBinary();

    NString readS8();
    NString readS16();
    NString readS32();
    std::optional<QByteArray> readBytes();
    std::optional<QByteArray> readBlock();
    Metadata readMetadata();
    std::optional<Metadata> readOptionalMetadata();
    // The marker of an optional package: true when its fields follow.
    bool readPresence();

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

private:
    QByteArrayView take(qsizetype count);
    quint64 readLittleEndian(int size);
    QString readUtf8(qsizetype length);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

} // namespace Dmtp
