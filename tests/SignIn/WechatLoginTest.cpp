#include "Dialogs/WechatLogin.h"

#include "GlobalData.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString State = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST(QrConnectAddress, IsBuiltPartByPart)
{
    EXPECT_EQ(WechatLogin::qrConnectAddress(QStringLiteral("https://open.example"), QStringLiteral("wxA1+b"),
                                            QStringLiteral("https://www.example.com/wx-ok.html"), State),
              QStringLiteral("https://open.example/connect/qrconnect?appid=wxA1+b"
                             "&redirect_uri=https%3A%2F%2Fwww.example.com%2Fwx-ok.html"
                             "&response_type=code&scope=snsapi_login&state=0123456789abcdef0123456789abcdef"
                             "#wechat_redirect"));
}

TEST(QrConnectAddress, UsesTheBuildSettings)
{
    const QString address = WechatLogin::qrConnectAddress(State);
    EXPECT_TRUE(address.startsWith(QString::fromUtf8(BuildSettings::WechatQrHost) + "/connect/qrconnect?appid="
                                   + GlobalData::appid + "&redirect_uri="));
    EXPECT_TRUE(address.contains(WechatLogin::percentEncodeAll(GlobalData::redirect_uri)));
    EXPECT_TRUE(GlobalData::redirect_uri.endsWith("/wx-ok.html"));
    EXPECT_TRUE(address.endsWith("&state=" + State + "#wechat_redirect"));
}

TEST(QrConnectAddress, EncodesEverythingButUnreserved)
{
    EXPECT_EQ(WechatLogin::percentEncodeAll(QStringLiteral("aZ09-._~:/?#[]@!$&'()*+,;= %")),
              QStringLiteral("aZ09-._~%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%20%25"));
    EXPECT_EQ(WechatLogin::percentEncodeAll(QString::fromUtf8("岚")), QStringLiteral("%E5%B2%9A"));
}

TEST(PendingState, IsAFreshVersion4UuidInLowerHex)
{
    const QString first = WechatLogin::newState();
    const QString second = WechatLogin::newState();
    EXPECT_NE(first, second);
    for (const QString &state : {first, second}) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(state).hasMatch()) << state.toStdString();
        EXPECT_EQ(state[12], QChar('4'));                         // version
        EXPECT_TRUE(QStringLiteral("89ab").contains(state[16])); // variant
    }
}

struct LinkCase {
    const char *name;
    QString text;
    std::optional<std::pair<QString, QString>> expected; // code, state
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class SignInLink : public testing::TestWithParam<LinkCase> {};

TEST_P(SignInLink, IsCheckedByTheRules)
{
    const auto link = WechatLogin::parseLink(GetParam().text);
    if (!GetParam().expected) {
        EXPECT_FALSE(link);
        return;
    }
    ASSERT_TRUE(link);
    EXPECT_EQ(link->code, GetParam().expected->first);
    EXPECT_EQ(link->state, GetParam().expected->second);
}

std::optional<std::pair<QString, QString>> gives(const char *code, const char *state)
{
    return std::pair{QString::fromUtf8(code), QString::fromUtf8(state)};
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SignInLink,
    testing::Values(
        LinkCase{"Proper", "tamsel://login?code=C0DE&state=s1", gives("C0DE", "s1")},
        LinkCase{"KeysInAnyCase", "tamsel://login?CODE=c&State=s", gives("c", "s")},
        LinkCase{"PrefixCaseMatters", "Tamsel://login?code=c&state=s", std::nullopt},
        LinkCase{"OtherScheme", "https://login?code=c&state=s", std::nullopt},
        LinkCase{"LeadingBlank", " tamsel://login?code=c&state=s", std::nullopt},
        LinkCase{"AnythingAfterPrefix", "tamsel://loginx/p?state=s&code=c", gives("c", "s")},
        LinkCase{"PercentAndPlusDecoded", "tamsel://login?code=a%2Bb+c%E5%B2%9A&state=s%20t", gives("a+b c岚", "s t")},
        LinkCase{"RepeatedKeysJoined", "tamsel://login?code=a&code=b&state=s", gives("a,b", "s")},
        LinkCase{"FragmentEndsQuery", "tamsel://login?code=c&state=s#state=x", gives("c", "s")},
        LinkCase{"QuestionMarkInFragment", "tamsel://login#?code=c&state=s", std::nullopt},
        LinkCase{"OtherKeysIgnored", "tamsel://login?x=1&code=c&y&state=s", gives("c", "s")},
        LinkCase{"BadPercentKept", "tamsel://login?code=%zz&state=s", gives("%zz", "s")},
        LinkCase{"NoState", "tamsel://login?code=c", std::nullopt},
        LinkCase{"NoCode", "tamsel://login?state=s", std::nullopt},
        LinkCase{"EmptyCode", "tamsel://login?code=&state=s", std::nullopt},
        LinkCase{"BlankState", "tamsel://login?code=c&state=+%20", std::nullopt},
        LinkCase{"NoQuery", "tamsel://login", std::nullopt},
        LinkCase{"BadPort", "tamsel://login:99999999?code=c&state=s", std::nullopt},
        LinkCase{"BrokenAddress", "tamsel://login[?code=c&state=s", std::nullopt},
        LinkCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

TEST(SignInLink, MustCarryThePendingState)
{
    const QString link = QStringLiteral("tamsel://login?code=c&state=") + State;
    EXPECT_TRUE(WechatLogin::acceptLink(link, State));
    EXPECT_FALSE(WechatLogin::acceptLink(link, State.toUpper()));
    EXPECT_FALSE(WechatLogin::acceptLink(link, QString()));
    EXPECT_FALSE(WechatLogin::acceptLink(QStringLiteral("tamsel://login?code=c&state="), QString()));
}

TEST(SignInLink, HugeTextsAreHandled)
{
    EXPECT_FALSE(WechatLogin::parseLink(QString(20'000'000, QChar('x'))));
    const QString longLink = QStringLiteral("tamsel://login?code=") + QString(2'000'000, QChar('c')) + "&state=" + State;
    const auto link = WechatLogin::acceptLink(longLink, State);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->code.size(), 2'000'000);
}

} // namespace
