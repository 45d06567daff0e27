// The decoding rules of the service's answers, as a table: what decodes to what, what gives no
// envelope, and what fails.
#include "Models/AnswerDecoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace AnswerDecoding;

namespace {

// The last two differ in how they reach the caller: NoEnvelope is an empty optional returned
// normally, Fails is a thrown DecodeError.
enum class Outcome { Decodes, NoEnvelope, Fails };

// One row of a table. The check counts for rows that decode; runTable ignores it for the other two
// outcomes, and a decoding row without one asserts only that an envelope came out.
template<typename T>
struct Case {
    using Check = std::function<void(const ApiResult<T> &)>;
    Case(const char *name, std::string body, Outcome outcome, Check check = nullptr)
        : name(name), body(std::move(body)), outcome(outcome), check(std::move(check))
    {
    }
    const char *name;
    std::string body;
    Outcome outcome;
    Check check;
};

// Runs the rows in order. A failed EXPECT lets the loop go on, while a failed ASSERT in the
// Decodes branch returns from this function and leaves the later rows unrun. An ASSERT inside a
// row's check returns from that lambda alone.
template<typename T>
void runTable(const std::vector<Case<T>> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.outcome) {
        case Outcome::Fails:
            EXPECT_THROW(decodeEnvelope<T>(c.body), DecodeError);
            break;
        case Outcome::NoEnvelope:
            EXPECT_EQ(decodeEnvelope<T>(c.body), std::nullopt);
            break;
        case Outcome::Decodes: {
            // Declared before the macro, since ASSERT_NO_THROW runs its statement in a block of
            // its own and the value is needed after it.
            std::optional<ApiResult<T>> result;
            ASSERT_NO_THROW(result = decodeEnvelope<T>(c.body));
            ASSERT_TRUE(result.has_value());
            if (c.check)
                c.check(*result);
            break;
        }
        }
    }
}

} // namespace

// Covers the outer envelope with text as its data. Unknown keys, missing keys, differing case and
// scalars of a neighbouring type are accepted, while a null code or ok, a repeated key and a
// number that would have to be rounded or cut are refused.
TEST(AnswerDecoding, EnvelopeRules)
{
    using R = ApiResult<QString>;
    // The range rows sit at the edges: 2147483648 is one above the largest 32-bit int, and 1e300
    // exceeds 64 bits too. "Code" beside "code" passes because the spelling differs, but two
    // identical keys fail. The 100000 open brackets must end as a DecodeError like other bad JSON,
    // not exhaust the stack.
    runTable<QString>({
        {"all keys", R"({"code":35003,"ok":true,"msg":"请重新登录","data":"x"})", Outcome::Decodes,
         [](const R &r) {
             EXPECT_EQ(r.code, 35003);
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(r.msg, QStringLiteral("请重新登录"));
             EXPECT_EQ(r.data, QStringLiteral("x"));
         }},
        {"missing keys keep initial values", R"({"other":1})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r, R{}); EXPECT_TRUE(r.msg.isNull()); }},
        {"case-insensitive keys", R"({"CODE":7,"Msg":"m"})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r.code, 7); EXPECT_EQ(r.msg, QStringLiteral("m")); }},
        {"exact key wins over a case variant", R"({"Code":1,"code":2})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r.code, 2); }},
        {"null text and null data are absent", R"({"msg":null,"data":null})", Outcome::Decodes,
         [](const R &r) { EXPECT_TRUE(r.msg.isNull()); EXPECT_FALSE(r.data.has_value()); }},
        {"a number where a text is expected is its text", R"({"data":12,"msg":true})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r.data, QStringLiteral("12")); EXPECT_EQ(r.msg, QStringLiteral("true")); }},
        {"numeric text for a number", R"({"code":"35004"})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r.code, 35004); }},
        {"empty body", "", Outcome::NoEnvelope},
        {"blank body", " \r\n", Outcome::NoEnvelope},
        {"null body", "null", Outcome::NoEnvelope},
        {"null code", R"({"code":null})", Outcome::Fails},
        {"null ok", R"({"ok":null})", Outcome::Fails},
        {"object where a text is expected", R"({"data":{"a":1}})", Outcome::Fails},
        {"array where a text is expected", R"({"data":[1]})", Outcome::Fails},
        {"code out of 32-bit range", R"({"code":2147483648})", Outcome::Fails},
        {"code beyond any integer", R"({"code":1e300})", Outcome::Fails},
        {"fractional code", R"({"code":1.5})", Outcome::Fails},
        {"HTML error page", "<html><body>502 Bad Gateway</body></html>", Outcome::Fails},
        {"truncated JSON", R"({"code":0,"msg":"ab)", Outcome::Fails},
        {"invalid UTF-8", std::string("{\"msg\":\"\xff\xfe\"}"), Outcome::Fails},
        {"duplicate key", R"({"code":0,"code":1})", Outcome::Fails},
        {"array at the top", "[1,2]", Outcome::Fails},
        {"text at the top", "\"ok\"", Outcome::Fails},
        {"deep nesting", std::string(100000, '['), Outcome::Fails},
    });
}

// Covers an object as data, whose optional fields tell absent from empty: a null or missing items
// gives no value, an empty array gives an empty list.
TEST(AnswerDecoding, SignInResult)
{
    using R = ApiResult<LirretClientLoginResultVo>;
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so the id
    // shows whether the number went through one. 9223372036854775808 is 2^63, one more than a
    // signed 64-bit integer holds, and must fail instead of wrapping to a negative id.
    runTable<LirretClientLoginResultVo>({
        {"full user", R"({"code":0,"data":{"userId":9007199254740993,"token":"t","name":"张三","dept":"研发",
            "companyName":"c","printerIP":"10.0.0.2","printerName":"p","items":["甲","乙"],"warn":"w",
            "printers":[{"printerName":"HP","printerIP":"10.0.0.3"}],"resetPwd":true,"printMode":1}})",
         Outcome::Decodes,
         [](const R &r) {
             const auto &u = *r.data;
             EXPECT_EQ(u.userId, 9007199254740993LL);
             EXPECT_EQ(u.name, QStringLiteral("张三"));
             EXPECT_EQ(u.items, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
             // This ASSERT and the next guard the at(0) calls below, which need a present,
             // non-empty list.
             ASSERT_TRUE(u.printers.has_value());
             ASSERT_EQ(u.printers->size(), 1);
             EXPECT_EQ(u.printers->at(0).printerIP, QStringLiteral("10.0.0.3"));
             // The row's JSON names neither Status nor NameAndIP, so this line and the next show
             // their initial values surviving the decoding.
             EXPECT_EQ(u.printers->at(0).Status, 0);
             EXPECT_TRUE(u.printers->at(0).NameAndIP.isEmpty());
             // Compared as an optional: an empty one is unequal to true, so presence and value are
             // tested together.
             EXPECT_EQ(u.resetPwd, true);
             EXPECT_EQ(u.printMode, 1);
         }},
        {"absent and null optionals stay absent", R"({"data":{"items":null,"resetPwd":null}})", Outcome::Decodes,
         [](const R &r) {
             EXPECT_FALSE(r.data->items.has_value());
             EXPECT_FALSE(r.data->resetPwd.has_value());
             EXPECT_FALSE(r.data->printMode.has_value());
             EXPECT_FALSE(r.data->printers.has_value());
         }},
        {"empty company list", R"({"data":{"items":[]}})", Outcome::Decodes,
         [](const R &r) { EXPECT_EQ(r.data->items, QStringList()); }},
        {"null user id", R"({"data":{"userId":null}})", Outcome::Fails},
        {"data of the wrong shape", R"({"data":"text"})", Outcome::Fails},
        {"64-bit id beyond range", R"({"data":{"userId":9223372036854775808}})", Outcome::Fails},
    });
}

// Covers data that is a list. One item with a bad field fails the whole answer; it is not dropped
// with the rest kept. Missing data leaves the optional empty, while an empty array gives a list of
// size zero.
TEST(AnswerDecoding, ListItems)
{
    using Jobs = ApiResult<QList<PendingFile>>;
    runTable<QList<PendingFile>>({
        {"job with an id above 2^53", R"({"data":[{"Id":9007199254740993,"JobId":3,"document":"报告.pdf",
            "SubmitTime":"2026-12-21 09:15:02"}]})",
         Outcome::Decodes,
         [](const Jobs &r) {
             ASSERT_EQ(r.data->size(), 1);
             EXPECT_EQ(r.data->at(0).Id, 9007199254740993LL);
             EXPECT_EQ(r.data->at(0).document, QStringLiteral("报告.pdf"));
             // The text carries no zone, so the expected value is built in local time and does not
             // depend on the zone the machine runs in.
             EXPECT_EQ(r.data->at(0).SubmitTime, QDateTime(QDate(2026, 12, 21), QTime(9, 15, 2), Qt::LocalTime));
         }},
        {"id sent as text", R"({"data":[{"id":"9007199254740993"}]})", Outcome::Decodes,
         [](const Jobs &r) { EXPECT_EQ(r.data->at(0).Id, 9007199254740993LL); }},
        {"empty list", R"({"data":[]})", Outcome::Decodes, [](const Jobs &r) { EXPECT_EQ(r.data, QList<PendingFile>()); }},
        {"no data", R"({"code":0})", Outcome::Decodes, [](const Jobs &r) { EXPECT_FALSE(r.data.has_value()); }},
        {"null Id", R"({"data":[{"Id":null}]})", Outcome::Fails},
        {"null JobId", R"({"data":[{"JobId":null}]})", Outcome::Fails},
        {"date-time as a number", R"({"data":[{"SubmitTime":1766300000}]})", Outcome::Fails},
        {"date-time text that is no date", R"({"data":[{"SubmitTime":"yesterday"}]})", Outcome::Fails},
        {"null item", R"({"data":[null]})", Outcome::Fails},
        {"object instead of a list", R"({"data":{"Id":1}})", Outcome::Fails},
    });

    using Devices = ApiResult<QList<MyDeviceItem>>;
    runTable<QList<MyDeviceItem>>({
        {"keys differing in case", R"({"data":[{"CLIENTID":5,"ComputerName":"PC-1","IP":"10.0.0.9",
            "LastLoginTime":"2026-12-18T17:20:00Z"}]})",
         Outcome::Decodes,
         [](const Devices &r) {
             const auto &d = r.data->at(0);
             EXPECT_EQ(d.clientId, 5);
             EXPECT_EQ(d.computerName, QStringLiteral("PC-1"));
             EXPECT_EQ(d.ip, QStringLiteral("10.0.0.9"));
             EXPECT_EQ(d.lastLoginTime, QDateTime(QDate(2026, 12, 18), QTime(17, 20), Qt::UTC));
         }},
        {"null clientId", R"({"data":[{"clientId":null}]})", Outcome::Fails},
        {"null lastLoginTime", R"({"data":[{"lastLoginTime":null}]})", Outcome::Fails},
    });
}

// Fixes the accepted date-time texts and the time spec each yields: no suffix gives local time, Z
// gives UTC, and a numeric offset is kept as that offset.
TEST(AnswerDecoding, DateTimeForms)
{
    const QDate day(2026, 12, 21);
    const QTime time(9, 15, 2);
    // The seven-digit fraction .1234567 is cut to 123 ms, as QTime holds milliseconds; +08:00
    // becomes 28800 seconds and -0530 becomes -19800; a date alone means midnight. Month 13, hour
    // 25, mixed separators, a bare number and an empty text give nullopt.
    const struct {
        const char *text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-12-21T09:15:02", QDateTime(day, time, Qt::LocalTime)},
        {"2026-12-21T09:15:02.250", QDateTime(day, QTime(9, 15, 2, 250), Qt::LocalTime)},
        {"2026-12-21T09:15:02.1234567Z", QDateTime(day, QTime(9, 15, 2, 123), Qt::UTC)},
        {"2026-12-21T09:15:02Z", QDateTime(day, time, Qt::UTC)},
        {"2026-12-21T09:15:02+08:00", QDateTime(day, time, Qt::OffsetFromUTC, 8 * 3600)},
        {"2026-12-21T09:15:02-0530", QDateTime(day, time, Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60))},
        {"2026-12-21 09:15:02", QDateTime(day, time, Qt::LocalTime)},
        {"2026/12/21 09:15:02", QDateTime(day, time, Qt::LocalTime)},
        {"2026-12-21", QDateTime(day, QTime(0, 0), Qt::LocalTime)},
        {"2026-13-01 00:00:00", std::nullopt},
        {"2026-12-21 25:00:00", std::nullopt},
        {"2026-12/21 09:15:02", std::nullopt},
        {"1766300000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseDateTime(QString::fromUtf8(c.text));
        // Reports a mismatch in presence here, so that the guard below can skip the comparison
        // without hiding it.
        EXPECT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed && c.expected) {
            EXPECT_EQ(*parsed, *c.expected);
            // The == of QDateTime compares instants, so on a machine set to UTC a local and a UTC
            // value would pass as equal. Comparing the spec tells them apart.
            EXPECT_EQ(parsed->timeSpec(), c.expected->timeSpec());
        }
    }
}
