#pragma once

#include "ApiResult.h"
#include "LirretClientLoginResultVo.h"
#include "MyDeviceItem.h"
#include "PendingFile.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

// Turns the text of a print-service answer into an envelope, without any I/O.
//
// The rules are those of the service's own serializer: a key is matched to a field exactly
// first, else ignoring letter case; unknown keys are ignored and fields without a key keep
// their initial value; null fails a number, truth-value or date-time field and leaves a text,
// list or optional one absent; a date-time is read from text only; an object or array where
// a text is expected fails. Text that is not well-formed JSON (invalid UTF-8, a key twice in
// one object, nesting deeper than any answer has) fails too.
namespace AnswerDecoding {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An empty (or blank, or "null") body gives no envelope; anything else that does not decode
// throws DecodeError.
template<typename T>
std::optional<ApiResult<T>> decodeEnvelope(std::string_view body);

extern template std::optional<ApiResult<LirretClientLoginResultVo>> decodeEnvelope(std::string_view);
extern template std::optional<ApiResult<QList<PendingFile>>> decodeEnvelope(std::string_view);
extern template std::optional<ApiResult<QList<MyDeviceItem>>> decodeEnvelope(std::string_view);
extern template std::optional<ApiResult<QString>> decodeEnvelope(std::string_view);

// Reads a date-time text in ISO 8601 (with or without a zone) or "yyyy-MM-dd HH:mm:ss" /
// "yyyy/MM/dd HH:mm:ss" form; a text without a zone is local time. Nothing when unreadable.
std::optional<QDateTime> parseDateTime(const QString &text);

} // namespace AnswerDecoding
