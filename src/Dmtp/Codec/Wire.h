#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

namespace Dmtp {

// A text that the peer may send as null, which is not the same as empty on the wire.
using NString = std::optional<QString>;

// Text-to-text map that keeps insertion order, as the peer writes it.
using Metadata = QList<QPair<QString, QString>>;

// Raised by every decoder on a body that does not follow the wire format.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by the writer when a value cannot be represented (for example an S8 text over 254 bytes).
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Dmtp
