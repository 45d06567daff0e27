#pragma once

#include "Wire.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace Dmtp::Json {

// A parsed JSON value whose objects keep their members in the order they were written: a
// metadata map is an ordered map on the wire, and the peer's reader keeps that order too.
struct Member;

struct Value {
    enum class Type { Null, Boolean, Number, Text, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    bool isInteger = false; // the number was written without fraction or exponent and fits
    qint64 integer = 0;
    QString text;
    std::vector<Value> items;
    std::vector<Member> members;
};

struct Member {
    QString name;
    Value value;
};

// Nesting deeper than this is refused, so a hostile body cannot exhaust the stack.
inline constexpr int MaxDepth = 32;

// Parses one JSON document (RFC 8259, any whitespace); DecodeError on anything else.
Value parse(const QByteArray &body);

} // namespace Dmtp::Json
