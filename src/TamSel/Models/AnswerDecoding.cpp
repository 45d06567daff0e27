/*
 * Decodes a JSON answer in two stages: parse turns the text into a JSON tree and rejects malformed
 * text, then decodeEnvelope walks the tree into an ApiResult. For each struct member, field looks
 * up the key and the member's C++ type selects the read overload, which recurses through
 * optionals, lists and nested objects. Failures in either stage leave through fail as a
 * DecodeError, so a caller gets a complete envelope, none at all, or an exception. Apart from one
 * constant regular expression, nothing is shared between calls.
 */
#include "AnswerDecoding.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace AnswerDecoding {
namespace {

using Json = nlohmann::json;

// No answer of the service nests deeper than a few levels; the bound keeps hostile input from
// costing more than its size.
constexpr int MaxDepth = 64;

// The attribute lets value-returning functions end in a call to fail without a return statement
// after it.
[[noreturn]] void fail(const std::string &what) { throw DecodeError(what); }

Json parse(std::string_view text)
{
    // The library silently accepts a repeated key, so the callback keeps one set of keys for each
    // open object, the innermost last. In {"a":{"b":1},"b":2} the inner set is gone before the
    // outer "b" is checked, so that text passes.
    std::vector<std::set<std::string>> keysOfOpenObjects;
    auto check = [&](int depth, Json::parse_event_t event, Json &parsed) {
        // A DecodeError thrown in here stops the parse at once and passes both catch clauses
        // below, as it is not one of the library's exceptions.
        if (depth > MaxDepth)
            fail("The answer nests deeper than " + std::to_string(MaxDepth) + " levels");
        switch (event) {
        case Json::parse_event_t::object_start:
            keysOfOpenObjects.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            keysOfOpenObjects.pop_back();
            break;
        case Json::parse_event_t::key:
            if (!keysOfOpenObjects.back().insert(parsed.get<std::string>()).second)
                fail("The answer holds the key \"" + parsed.get<std::string>() + "\" twice in one object");
            break;
        default:
            break;
        }
        // Returning false would drop the element from the tree.
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), check);
    } catch (const Json::parse_error &e) {
        // The library's own message quotes the text around the fault, which may be a token.
        fail("The answer is not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception &) {
        // Reached for example by a number too large for a double, such as 1e999, which the library
        // reports as out of range and not as a syntax error.
        fail("The answer is not JSON");
    }
}

// Folds ASCII letters only, whatever the locale; other bytes, including those of UTF-8 sequences,
// must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The value for a field: its exact key first, else the first key that differs only in case.
const Json *findKey(const Json &object, std::string_view key)
{
    if (auto exact = object.find(key); exact != object.end())
        return &*exact;
    // The library keeps object keys sorted by default, so "first" means byte order, not the order
    // in the text: looking for "Id" among "id" and "ID" finds "ID".
    for (auto it = object.begin(); it != object.end(); ++it)
        if (equalsIgnoringCase(it.key(), key))
            return &*it;
    return nullptr;
}

const char *kindOf(const Json &value)
{
    return value.type_name();
}

// Accepts whole JSON numbers and texts holding one, within the range of Int. A number with a
// fraction or exponent is stored as floating point, so even 1.0 is refused.
template<typename Int>
Int readInteger(const Json &value, std::string_view key)
{
    constexpr auto min = std::numeric_limits<Int>::min();
    constexpr auto max = std::numeric_limits<Int>::max();
    const auto outOfRange = [&] { fail("The number of \"" + std::string(key) + "\" is out of range"); };
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test has to come first. For qint32, 2147483648 is caught here, while negative
    // numbers go to the next branch.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(max))
            outOfRange();
        return Int(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::int64_t(min) || v > std::int64_t(max))
            outOfRange();
        return Int(v);
    }
    // Services that guard 64-bit ids against JavaScript send them as text.
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        Int v{};
        // from_chars skips no spaces and takes no plus sign. "12a" stops at the "a", so `end`
        // falls short of the text's end and the call fails below; "99999999999" for a qint32 is
        // reported as out of range.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty())
            return v;
        if (error == std::errc::result_out_of_range)
            outOfRange();
    }
    fail("\"" + std::string(key) + "\" needs an integer, the answer has " + kindOf(value));
}

// Field readers: one overload per field type, all declared before any of them is defined so
// that the templates see every overload. `read` is only called for a present key.
void read(const Json &value, std::string_view key, qint32 &out);
void read(const Json &value, std::string_view key, qint64 &out);
void read(const Json &value, std::string_view key, bool &out);
void read(const Json &value, std::string_view key, QString &out);
void read(const Json &value, std::string_view key, QDateTime &out);
void read(const Json &value, std::string_view key, PrinterItem &out);
void read(const Json &value, std::string_view key, PendingFile &out);
void read(const Json &value, std::string_view key, MyDeviceItem &out);
void read(const Json &value, std::string_view key, LirretClientLoginResultVo &out);
template<typename T>
void read(const Json &value, std::string_view key, std::optional<T> &out);
template<typename T>
void read(const Json &value, std::string_view key, QList<T> &out);

void read(const Json &value, std::string_view key, qint32 &out)
{
    if (value.is_null())
        fail("\"" + std::string(key) + "\" is null");
    out = readInteger<qint32>(value, key);
}

void read(const Json &value, std::string_view key, qint64 &out)
{
    if (value.is_null())
        fail("\"" + std::string(key) + "\" is null");
    out = readInteger<qint64>(value, key);
}

bool readBool(const Json &value, std::string_view key)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Any integer except 0 is true. An unsigned value above the signed range wraps to a negative
    // one, which still counts as true. The text "1" is refused, as texts must spell true or false.
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<std::int64_t>() != 0;
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        if (equalsIgnoringCase(text, "true"))
            return true;
        if (equalsIgnoringCase(text, "false"))
            return false;
    }
    fail("\"" + std::string(key) + "\" needs a truth value, the answer has " + kindOf(value));
}

void read(const Json &value, std::string_view key, bool &out)
{
    if (value.is_null())
        fail("\"" + std::string(key) + "\" is null");
    out = readBool(value, key);
}

// A number is written back from its parsed value, not copied from the answer, so 1.50 arrives as
// "1.5". Null gives a null QString, which differs from the empty one that "" gives.
void read(const Json &value, std::string_view key, QString &out)
{
    if (value.is_null())
        out = QString();
    else if (value.is_string())
        out = QString::fromStdString(value.get<std::string>());
    else if (value.is_boolean())
        out = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.is_number())
        out = QString::fromStdString(value.dump());
    else
        fail("\"" + std::string(key) + "\" needs a text, the answer has " + kindOf(value));
}

void read(const Json &value, std::string_view key, QDateTime &out)
{
    // Null needs no check of its own, since it is not a string and fails here.
    if (!value.is_string())
        fail("\"" + std::string(key) + "\" needs a date-time text, the answer has " + kindOf(value));
    const auto parsed = parseDateTime(QString::fromStdString(value.get<std::string>()));
    if (!parsed)
        fail("\"" + std::string(key) + "\" is no date-time: " + value.get<std::string>());
    out = *parsed;
}

template<typename T>
void read(const Json &value, std::string_view key, std::optional<T> &out)
{
    if (value.is_null()) {
        out.reset();
        return;
    }
    // Decoded into a local first, so a failure leaves `out` as it was. T may itself be a list or
    // struct, whose overload is then chosen.
    T decoded{};
    read(value, key, decoded);
    out = std::move(decoded);
}

template<typename T>
void read(const Json &value, std::string_view key, QList<T> &out)
{
    if (!value.is_array())
        fail("\"" + std::string(key) + "\" needs a list, the answer has " + kindOf(value));
    out.clear();
    out.reserve(qsizetype(value.size()));
    for (const auto &element : value) {
        T item{};
        // A text is the one item type for which null is a value; it becomes a null QString in the
        // list. Errors inside an item name the list's key, not the item's position.
        if constexpr (!std::is_same_v<T, QString>) {
            if (element.is_null())
                fail("\"" + std::string(key) + "\" holds a null item");
        }
        read(element, key, item);
        out.append(std::move(item));
    }
}

const Json &requireObject(const Json &value, std::string_view key)
{
    if (!value.is_object())
        fail("\"" + std::string(key) + "\" needs an object, the answer has " + kindOf(value));
    return value;
}

// The type of `out` alone picks the overload, so changing a member's type in its struct also
// changes which JSON is accepted for it. A missing key returns without touching `out`.
template<typename T>
void field(const Json &object, std::string_view key, T &out)
{
    if (const Json *value = findKey(object, key))
        read(*value, key, out);
}

void read(const Json &value, std::string_view key, PrinterItem &out)
{
    const Json &o = requireObject(value, key);
    field(o, "printerName", out.printerName);
    field(o, "printerIP", out.printerIP);
    field(o, "Status", out.Status);
    field(o, "NameAndIP", out.NameAndIP);
}

void read(const Json &value, std::string_view key, PendingFile &out)
{
    const Json &o = requireObject(value, key);
    field(o, "Id", out.Id);
    field(o, "JobId", out.JobId);
    field(o, "document", out.document);
    field(o, "SubmitTime", out.SubmitTime);
}

void read(const Json &value, std::string_view key, MyDeviceItem &out)
{
    const Json &o = requireObject(value, key);
    field(o, "clientId", out.clientId);
    field(o, "computerName", out.computerName);
    field(o, "ip", out.ip);
    field(o, "lastLoginTime", out.lastLoginTime);
}

void read(const Json &value, std::string_view key, LirretClientLoginResultVo &out)
{
    const Json &o = requireObject(value, key);
    field(o, "userId", out.userId);
    field(o, "token", out.token);
    field(o, "name", out.name);
    field(o, "dept", out.dept);
    field(o, "companyName", out.companyName);
    field(o, "printerIP", out.printerIP);
    field(o, "printerName", out.printerName);
    field(o, "items", out.items);
    field(o, "warn", out.warn);
    field(o, "printers", out.printers);
    field(o, "resetPwd", out.resetPwd);
    field(o, "printMode", out.printMode);
}

// These four characters are the whitespace JSON itself allows. The check has to precede parse,
// which would report an empty body as a syntax error.
bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

// Matches the whole text, then checks the date and time, then applies the zone. "2026/1/5
// 8:30:15.5+08:00" gives 5 January, 08:30:15.500, at an offset of 28800 seconds.
std::optional<QDateTime> parseDateTime(const QString &text)
{
    // The \2 requires the second date separator to equal the first, so "2026-01/05" is refused.
    // The time is optional as a whole, and so are its seconds and fraction.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})([-/])(\d{1,2})\2(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,7}))?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // Pads, then cuts to milliseconds: "5" becomes 500, "1234567" becomes 123 without rounding,
    // and a missing fraction becomes 0.
    const QString fraction = (m.captured(8) + QStringLiteral("000")).left(3);
    // Groups that did not match are empty and convert to 0, so a date alone means midnight.
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt(), fraction.toInt());
    // The pattern checks only digit counts; values such as 30 February or hour 25 are refused
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(9);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    // Without sign and colon, "+05:30" and "+0530" both become "0530", read as 5 hours and 30
    // minutes; "+08" has no minutes part.
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" gives -12600 seconds.
    const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

template<typename T>
std::optional<ApiResult<T>> decodeEnvelope(std::string_view body)
{
    if (isBlank(body))
        return std::nullopt;
    const Json root = parse(body);
    if (root.is_null())
        return std::nullopt;
    // The root has no key of its own, so error messages call it "answer".
    const Json &o = requireObject(root, "answer");
    ApiResult<T> result;
    field(o, "code", result.code);
    field(o, "ok", result.ok);
    field(o, "msg", result.msg);
    // `data` is optional, so an answer with null or no data still decodes and its code and message
    // can be read.
    field(o, "data", result.data);
    return result;
}

// The template's body is visible only in this file, so another payload type needs an instantiation
// here and its extern declaration in the header, or the program does not link.
template std::optional<ApiResult<LirretClientLoginResultVo>> decodeEnvelope(std::string_view);
template std::optional<ApiResult<QList<PendingFile>>> decodeEnvelope(std::string_view);
template std::optional<ApiResult<QList<MyDeviceItem>>> decodeEnvelope(std::string_view);
template std::optional<ApiResult<QString>> decodeEnvelope(std::string_view);

} // namespace AnswerDecoding
