#include "Services/LocalConfigJson.h"

#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

#include <random>
#include <string>

namespace {

struct WriteCase {
    const char *name;
    LocalConfig record;
    QByteArray expected;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class WrittenBytes : public testing::TestWithParam<WriteCase> {};

TEST_P(WrittenBytes, MatchExactly)
{
    const QByteArray written = LocalConfigJson::serialize(GetParam().record);
    EXPECT_EQ(written, GetParam().expected);
    // Whatever the escaping, a plain JSON reader sees the same values.
    const auto parsed = nlohmann::json::parse(written.toStdString());
    const LocalConfig &record = GetParam().record;
    if (record.LastUserName) {
        EXPECT_EQ(QString::fromStdString(parsed["LastUserName"].get<std::string>()), *record.LastUserName);
    } else {
        EXPECT_TRUE(parsed["LastUserName"].is_null());
    }
    if (record.Pwd) {
        EXPECT_EQ(QString::fromStdString(parsed["Pwd"].get<std::string>()), *record.Pwd);
    }
    EXPECT_EQ(parsed["AutoStart"].get<bool>(), record.AutoStart);
}

INSTANTIATE_TEST_SUITE_P(
    Records, WrittenBytes,
    testing::Values(
        WriteCase{"Empty", LocalConfig{},
                  "{\r\n  \"LastUserName\": null,\r\n  \"Pwd\": null,\r\n  \"AutoStart\": false\r\n}"},
        WriteCase{"Plain",
                  LocalConfig{QStringLiteral("13800138000"), QStringLiteral("AbC/9="), true},
                  "{\r\n  \"LastUserName\": \"13800138000\",\r\n  \"Pwd\": \"AbC/9=\",\r\n  \"AutoStart\": true\r\n}"},
        WriteCase{"PlusInPassword", LocalConfig{std::nullopt, QStringLiteral("a+b=="), false},
                  "{\r\n  \"LastUserName\": null,\r\n  \"Pwd\": \"a\\u002Bb==\",\r\n  \"AutoStart\": false\r\n}"},
        WriteCase{"HtmlSensitive", LocalConfig{QStringLiteral("\"&'<>`"), QString(""), false},
                  "{\r\n  \"LastUserName\": \"\\u0022\\u0026\\u0027\\u003C\\u003E\\u0060\",\r\n"
                  "  \"Pwd\": \"\",\r\n  \"AutoStart\": false\r\n}"},
        WriteCase{"BackslashAndControls", LocalConfig{QStringLiteral("a\\b\r\n\t\x7f"), std::nullopt, false},
                  "{\r\n  \"LastUserName\": \"a\\\\b\\u000D\\u000A\\u0009\\u007F\",\r\n"
                  "  \"Pwd\": null,\r\n  \"AutoStart\": false\r\n}"},
        WriteCase{"NonAscii", LocalConfig{QString::fromUtf8("张三é😀"), std::nullopt, true},
                  "{\r\n  \"LastUserName\": \"\\u5F20\\u4E09\\u00E9\\uD83D\\uDE00\",\r\n"
                  "  \"Pwd\": null,\r\n  \"AutoStart\": true\r\n}"}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST(WrittenBytes, HaveNoByteOrderMarkAndNoFinalLineBreak)
{
    const QByteArray written = LocalConfigJson::serialize(LocalConfig{});
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(written.endsWith("}"));
}

struct ReadCase {
    const char *name;
    std::string text;
    // Unreadable when nothing; otherwise the record (nullopt inside for the literal null).
    std::optional<std::optional<LocalConfig>> expected;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReadRules : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, Apply)
{
    const ReadCase &c = GetParam();
    const QByteArray input = QByteArray::fromStdString(c.text);
    if (!c.expected) {
        EXPECT_THROW(LocalConfigJson::parse(input), LocalConfigJson::FormatError);
        return;
    }
    EXPECT_EQ(LocalConfigJson::parse(input), *c.expected);
}

const LocalConfig full{QStringLiteral("13800138000"), QStringLiteral("p+w"), true};
const std::optional<std::optional<LocalConfig>> unreadable;

std::optional<std::optional<LocalConfig>> reads(LocalConfig config) { return std::optional<LocalConfig>(config); }

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRules,
    testing::Values(
        ReadCase{"WhatTheWriterWrites", LocalConfigJson::serialize(full).toStdString(), reads(full)},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF{\"LastUserName\":\"x\"}", reads({QStringLiteral("x"), {}, false})},
        ReadCase{"LiteralNull", " null ", std::optional<LocalConfig>()},
        ReadCase{"MissingMembersKeepDefaults", "{}", reads({})},
        ReadCase{"UnknownMembersSkipped",
                 R"({"Other":{"a":[1,2,{"b":null}]},"Pwd":"k","More":-1.5e3,"Flag":true})",
                 reads({std::nullopt, QStringLiteral("k"), false})},
        ReadCase{"NamesAreCaseSensitive", R"({"lastUserName":"x","pwd":"y","autostart":true})", reads({})},
        ReadCase{"EscapedNamesMatch", R"({"Last\u0055serName":"x"})", reads({QStringLiteral("x"), {}, false})},
        ReadCase{"NullTexts", R"({"LastUserName":null,"Pwd":null,"AutoStart":false})", reads({})},
        ReadCase{"LastDuplicateWins", R"({"Pwd":"a","Pwd":"b"})", reads({std::nullopt, QStringLiteral("b"), false})},
        ReadCase{"NullFlag", R"({"AutoStart":null})", unreadable},
        ReadCase{"FlagAsText", R"({"AutoStart":"true"})", unreadable},
        ReadCase{"FlagAsNumber", R"({"AutoStart":1})", unreadable},
        ReadCase{"NameAsNumber", R"({"LastUserName":138})", unreadable},
        ReadCase{"PwdAsObject", R"({"Pwd":{}})", unreadable},
        ReadCase{"NameAsArray", R"({"LastUserName":["x"]})", unreadable},
        ReadCase{"LineComment", "{\"Pwd\":\"a\" // note\n}", unreadable},
        ReadCase{"BlockComment", R"({/* note */"Pwd":"a"})", unreadable},
        ReadCase{"TrailingComma", R"({"Pwd":"a",})", unreadable},
        ReadCase{"TrailingCommaInSkippedArray", R"({"X":[1,]})", unreadable},
        ReadCase{"TopLevelArray", R"([{"Pwd":"a"}])", unreadable},
        ReadCase{"TopLevelText", R"("text")", unreadable},
        ReadCase{"TwoDocuments", R"({} {})", unreadable},
        ReadCase{"Truncated", R"({"Pwd":"a")", unreadable},
        ReadCase{"SingleQuotes", R"({'Pwd':'a'})", unreadable},
        ReadCase{"DeepNesting", "{\"X\":" + std::string(100000, '[') + std::string(100000, ']') + "}", unreadable},
        ReadCase{"NestingWithinLimit", "{\"X\":" + std::string(60, '[') + std::string(60, ']') + "}", reads({})}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(ReadRules, RandomBytesNeverCrash)
{
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(static_cast<int>(random() % 64), Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(random() % 8 == 0 ? "{}[]\":,"[random() % 7] : random());
        try {
            LocalConfigJson::parse(bytes);
        } catch (const LocalConfigJson::FormatError &) {
        }
    }
}

} // namespace
