#pragma once

#include "Models/LocalConfig.h"

#include <QByteArray>

#include <optional>
#include <stdexcept>

// The one JSON form of the settings file. Other programs read the file with any JSON reader,
// and this client has always written it the same way, so the writer's layout and escaping
// are fixed byte for byte and the reader accepts exactly what a strict typed reader would.
namespace LocalConfigJson {

// A file that does not hold a readable record.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record as UTF-8 bytes: indented by two spaces, CR LF line ends, no line end after the
// closing brace, absent texts as null.
QByteArray serialize(const LocalConfig &config);

// Reads UTF-8 text (a byte-order mark at the start is skipped). Yields nothing for the JSON
// literal null; throws FormatError for anything that is not one well-formed object of the
// record's form (syntax errors, comments, trailing commas, wrong value types, a null flag,
// nesting deeper than 64 levels).
std::optional<LocalConfig> parse(const QByteArray &utf8);

} // namespace LocalConfigJson
