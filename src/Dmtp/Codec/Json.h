#pragma once

#include "JsonReader.h"
#include "Wire.h"

#include <QByteArray>
#include <QString>

namespace Dmtp::Json {

// Compact JSON in the order the fields are added, raw UTF-8, nulls as null: the form that
// both JSON libraries of the peer accept.
class CompactWriter {
public:
    CompactWriter &text(const char *name, const NString &value);
    CompactWriter &number(const char *name, qint64 value);
    CompactWriter &boolean(const char *name, bool value);
    CompactWriter &metadata(const char *name, const std::optional<Metadata> &value);
    QByteArray finish();

private:
    void key(const char *name);
    QByteArray m_out = "{";
    bool m_first = true;
};

QByteArray quoted(const QString &text);

// Parses a JSON object in any layout, members in the order written; DecodeError when the
// body is not one.
Value parseObject(const QByteArray &body);

// Field access by name without regard to case; absent and null fields read as empty values.
NString textField(const Value &object, const char *name);
qint64 numberField(const Value &object, const char *name);
std::optional<Metadata> metadataField(const Value &object, const char *name);

} // namespace Dmtp::Json
