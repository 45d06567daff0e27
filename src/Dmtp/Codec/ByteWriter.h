#pragma once

#include "Wire.h"

#include <QByteArray>

namespace Dmtp {

// Appends the binary encodings of package bodies: little-endian integers, length-prefixed
// texts, optional markers, byte arrays, varint blocks, metadata and .NET DateTime values.
class ByteWriter {
public:
    void writeByte(quint8 value) { m_bytes.append(char(value)); }
    void writeBool(bool value) { writeByte(value ? 1 : 0); }
    void writeUInt16(quint16 value);
    void writeInt32(qint32 value);
    void writeInt64(qint64 value);
    // The 64-bit DateTime binary value, the one big-endian field inside a package.
    void writeDateTimeBinary(qint64 binary);

    void writeS8(const NString &text);
    void writeS16(const NString &text);
    void writeS32(const NString &text);
    void writeBytes(const std::optional<QByteArray> &bytes);
    void writeBlock(const std::optional<QByteArray> &bytes);
    void writeMetadata(const Metadata &metadata);
    void writeOptionalMetadata(const std::optional<Metadata> &metadata);
    void writePresence(bool present) { writeByte(present ? 1 : 0); }

    const QByteArray &bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    void writeLittleEndian(quint64 value, int size);
    QByteArray m_bytes;
};

} // namespace Dmtp
