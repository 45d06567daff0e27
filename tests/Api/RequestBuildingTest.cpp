// Request building without a network: the signature, the URL, the header order and the JSON
// encoding.
#include "API.h"
#include "Api/RequestBodies.h"
#include "BuildSettings.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

// Works out the digest directly with OpenSSL and compares it with GenerateSign. The three parts
// are joined in the order identifier, timestamp, key, with nothing between them.
TEST(RequestBuilding, SignatureIsTheLowerCaseSha256OfIdentifierTimestampAndKey)
{
    const std::string joined = std::string("tamsel-test") + "1766300000" + BuildSettings::SignKey;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(joined.data()), joined.size(), digest);
    // The length is passed explicitly because a digest may contain zero bytes. Its 32 bytes become
    // 64 lower-case hex digits.
    const QString expected = QString::fromLatin1(QByteArray(reinterpret_cast<char *>(digest), sizeof digest).toHex());

    const QString sign = API::GenerateSign(QStringLiteral("tamsel-test"), QStringLiteral("1766300000"));
    EXPECT_EQ(sign, expected);
    EXPECT_EQ(sign, sign.toLower());
    EXPECT_EQ(sign.size(), 64);
    // One second more has to change the signature, which shows that the timestamp is part of the
    // hash.
    EXPECT_NE(API::GenerateSign(QStringLiteral("tamsel-test"), QStringLiteral("1766300001")), sign);
}

TEST(RequestBuilding, TimestampIsUnixSeconds)
{
    const QString ts = API::Timestamp();
    // Ten digits mean seconds; milliseconds would give thirteen.
    EXPECT_EQ(ts.size(), 10);
    // The clock may move on between the two readings, so a difference of up to 2 seconds is
    // accepted.
    EXPECT_NEAR(ts.toLongLong(), QDateTime::currentSecsSinceEpoch(), 2);
}

// No slash, one slash or two in front of the endpoint give the same URL, with a single slash after
// the base. The base itself therefore has to end without one.
TEST(RequestBuilding, EndpointIsJoinedWithItsLeadingSlashesRemoved)
{
    const QString expected = API::BaseUrl() + QStringLiteral("/atenant/client/jobs");
    EXPECT_TRUE(API::BaseUrl().endsWith(QStringLiteral("/app-api")));
    for (const char *endpoint : {"/atenant/client/jobs", "atenant/client/jobs", "//atenant/client/jobs"}) {
        SCOPED_TRACE(endpoint);
        EXPECT_EQ(API::CreateRequest(API::Method::Get, QString::fromLatin1(endpoint)).request.url().toString(), expected);
    }
}

TEST(RequestBuilding, ClientHeadersComeFirstThenTheMapInOrder)
{
    const API::HeaderMap map{{"Authorization", "Bearer t"}, {"X-Request-Sign", "s"}, {"X-Request-Timestamp", "1"}};
    const auto request = API::CreateRequest(API::Method::Get, QStringLiteral("/x"), map).request;
    // Compares the list in order, so a header that is added, missing or moved fails the test.
    EXPECT_EQ(request.rawHeaderList(),
              (QList<QByteArray>{"User-Agent", "Accept", "Authorization", "X-Request-Sign", "X-Request-Timestamp"}));
    EXPECT_EQ(request.rawHeader("User-Agent"), "tamsel/1.0");
    EXPECT_EQ(request.rawHeader("Accept"), "application/json");
}

TEST(RequestBuilding, AHeaderValueHttpRejectsFailsWithoutNamingIt)
{
    // The line break would end the Authorization line and start a second header.
    const API::HeaderMap map{{"Authorization", "Bearer secret\r\nX-Evil: 1"}};
    try {
        API::CreateRequest(API::Method::Post, QStringLiteral("/x"), map);
        // Reached when nothing was thrown. FAIL() records the failure and returns, so the catch
        // block does not run.
        FAIL() << "no failure";
    } catch (const std::exception &e) {
        // The value may be a token, so the error text must not repeat it, as such texts can end up
        // in logs or on screen.
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(RequestBuilding, JsonIsCompactInFieldOrderWithRawUtf8AndNullForAbsentText)
{
    RequestBodies::PhoneCompanyLoginBody body;
    body.timestamp = QStringLiteral("1766300000");
    body.loginName = QStringLiteral("13800000000");
    // The text is p"w\d; the quote and the backslash each gain a backslash in the JSON.
    body.password = QStringLiteral("p\"w\\d");
    body.computerName = QStringLiteral("PC");
    // A null string is written as null, while the empty ip on the next line is written as "".
    body.os = QString();
    body.ip = QStringLiteral("");
    body.company = QStringLiteral("岚锐华东分公司");
    body.sign = QStringLiteral("s");
    EXPECT_EQ(API::SerializeJson(body.toJson()),
              QByteArray(R"({"timestamp":"1766300000","loginName":"13800000000","password":"p\"w\\d",)"
                         R"("computerName":"PC","os":null,"ip":"","company":"岚锐华东分公司","sign":"s"})"));

    // Filled by position, so the values follow the field order timestamp, id, computerName, sign.
    // The id must be written as a plain integer with all its digits.
    RequestBodies::CancelComputerBody cancel{QStringLiteral("1"), 9007199254740993LL, QStringLiteral("PC"), QStringLiteral("s")};
    EXPECT_EQ(API::SerializeJson(cancel.toJson()),
              QByteArray(R"({"timestamp":"1","id":9007199254740993,"computerName":"PC","sign":"s"})"));
}
