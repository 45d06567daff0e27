#include "ClientFixture.h"

#include <QElapsedTimer>
#include <QTcpServer>

using Dmtp::ConnectResult;

class DmtpClient : public ClientFixture {};

TEST_F(DmtpClient, HandshakeCarriesTokenAndMetadataAndTakesTheAssignedId)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    const ConnectResult result = connect(*client);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("操作成功。"));
    EXPECT_TRUE(client->Online());
    EXPECT_EQ(client->Id(), "01-00-00-00");
    EXPECT_EQ(host.waitFor("HANDSHAKE"), QStringLiteral("HANDSHAKE id=01-00-00-00 status=1 token=abcd metadata=lrrt=a;UserId=1001;UserName=张三"));
}

TEST_F(DmtpClient, ConnectFailuresAreToldApart)
{
    {
        FakeHostProcess host;
        auto client = makeClient(host.hostAndPort(), {.token = "nope"});
        const ConnectResult refused = connect(*client);
        EXPECT_EQ(refused.kind, ConnectResult::Kind::Refused);
        EXPECT_EQ(refused.message, QStringLiteral("远程终端拒绝该操作，反馈信息：Token不受理。"));
        EXPECT_FALSE(client->Online());
        // The client closes the refused link itself, well before the host's verify time-out.
        EXPECT_FALSE(host.waitFor("CLOSED").isEmpty());
        EXPECT_EQ(host.count("VERIFY-TIMEOUT"), 0);
    }
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 closedPort = unused.serverPort();
    unused.close();
    auto client = makeClient(QStringLiteral("127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(connect(*client).kind, ConnectResult::Kind::SocketError);

    for (const char *bad : {"", "127.0.0.1", "127.0.0.1:99999", ":7789", "bad host:7789"}) {
        auto badClient = makeClient(QString::fromLatin1(bad));
        EXPECT_EQ(connect(*badClient).kind, ConnectResult::Kind::BadHost) << bad;
    }
}

TEST_F(DmtpClient, HandshakeWithoutAnswerTimesOut)
{
    // The system completes the TCP connection for a listening socket, but nobody here answers the
    // handshake, so only the 500 ms limit can end the attempt.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto client = makeClient(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    EXPECT_EQ(connect(*client, 500).kind, ConnectResult::Kind::Timeout);
}

TEST_F(DmtpClient, PingsGoBothWays)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    const QDateTime socketBefore = client->GetLastActiveTime();
    const QDateTime dmtpBefore = client->GetDmtpLastActiveTime();
    TestSupport::runUntil([] { return false; }, 20);
    EXPECT_TRUE(ping(*client, 10000));
    EXPECT_TRUE(host.waitFor("CLIENT-PING").contains("source=01-00-00-00"));
    EXPECT_GT(client->GetLastActiveTime(), socketBefore);
    EXPECT_GT(client->GetDmtpLastActiveTime(), dmtpBefore);

    host.command("ping");
    EXPECT_EQ(host.waitFor("PONG"), "PONG sign=1 status=1 target=01-00-00-00");

    host.command("pong off");
    host.waitFor("OK pong");
    EXPECT_FALSE(ping(*client, 300));
}

TEST_F(DmtpClient, IdChangeIsAnsweredAndAdopted)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.command("setid AB-CD-00-00");
    EXPECT_EQ(host.waitFor("SETID-RESULT"), "SETID-RESULT status=1");
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Id() == "AB-CD-00-00"; }));
}

TEST_F(DmtpClient, HeartbeatGivesUpAndReconnectionBringsTheLinkBack)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.waitFor("HANDSHAKE");
    host.command("pong off");
    // Four failed heartbeats in a row take the link offline (the socket stays open).
    EXPECT_TRUE(TestSupport::runUntil([&] { return !client->Online(); }));
    EXPECT_GE(host.countAtLeast("CLIENT-PING", 4), 4);
    host.command("pong on");
    // The poll finds the link lost and shakes hands again on the same connection.
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=01-00-00-00", 15000).isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online(); }));
}

TEST_F(DmtpClient, CloseAndDropAreFollowedByAFreshLink)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.waitFor("HANDSHAKE");

    host.command("close bye");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=02-00-00-00").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online(); }));

    host.command("drop");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=03-00-00-00").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online() && client->Id() == "03-00-00-00"; }));
}

// After sleep or a network change the host may still hold the old session when the client
// comes back on a new connection; a handshake naming the old id would never be answered.
TEST_F(DmtpClient, AFreshLinkIsAcceptedWhileTheHostStillHoldsTheOldSession)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.waitFor("HANDSHAKE");

    host.command("half-open");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=02-00-00-00 status=1").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online() && client->Id() == "02-00-00-00"; }));
    EXPECT_EQ(host.count("HANDSHAKE-UNANSWERED"), 0);
    EXPECT_EQ(host.count("RENAMED"), 0);
}

// A configured id names every link; ids the host hands out are adopted but never sent back.
TEST_F(DmtpClient, OnlyAConfiguredIdIsSentInTheHandshake)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort(), {.id = "SCANNER-7"});
    ASSERT_TRUE(connect(*client).ok());
    EXPECT_EQ(host.waitFor("RENAMED"), "RENAMED from=01-00-00-00 to=SCANNER-7");
    EXPECT_EQ(client->Id(), "SCANNER-7");

    host.command("setid AB-CD-00-00");
    EXPECT_EQ(host.waitFor("SETID-RESULT"), "SETID-RESULT status=1");
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Id() == "AB-CD-00-00"; }));

    host.command("drop");
    EXPECT_EQ(host.waitFor("RENAMED"), "RENAMED from=02-00-00-00 to=SCANNER-7");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=SCANNER-7 status=1").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online() && client->Id() == "SCANNER-7"; }));
}

// What a client that did send an id would meet: the host leaves the handshake unanswered
// and its verify time-out ends the link.
TEST_F(DmtpClient, AnIdThatAnotherLinkHoldsIsNeverAnswered)
{
    FakeHostProcess host;
    auto first = makeClient(host.hostAndPort(), {.id = "SCANNER-7"});
    ASSERT_TRUE(connect(*first).ok());
    auto second = makeClient(host.hostAndPort(), {.id = "SCANNER-7", .reconnection = false});
    EXPECT_FALSE(connect(*second).ok());
    EXPECT_EQ(host.waitFor("HANDSHAKE-UNANSWERED"), "HANDSHAKE-UNANSWERED id=02-00-00-00 wanted=SCANNER-7");
    EXPECT_EQ(host.waitFor("VERIFY-TIMEOUT"), "VERIFY-TIMEOUT id=02-00-00-00");
    EXPECT_FALSE(second->Online());
    EXPECT_TRUE(first->Online());
}

TEST_F(DmtpClient, GarbageFromTheHostEndsThatLinkOnly)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.waitFor("HANDSHAKE");
    host.command("raw 786d000500000000");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=02-00-00-00").isEmpty());
    host.command("raw 646d0005ffffffff");
    EXPECT_FALSE(host.waitFor("HANDSHAKE id=03-00-00-00").isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return client->Online(); }));
}

TEST_F(DmtpClient, ReconnectionNeverSpinsWhileTheHostIsGone)
{
    auto host = std::make_unique<FakeHostProcess>();
    auto client = makeClient(host->hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host->waitFor("HANDSHAKE");
    QElapsedTimer sinceGone;
    sinceGone.start();
    host.reset();
    // One attempt per 300 ms poll at most, never a busy loop: a late timer only makes fewer,
    // and a coarse one fires at most 5 % early.
    ASSERT_TRUE(TestSupport::runUntil([&] { return reconnection->attempts() >= 3; }));
    TestSupport::runUntil([] { return false; }, 600);
    EXPECT_LE(reconnection->attempts(), sinceGone.elapsed() * 100 / 95 / 300 + 2);
}

// A push and a text sent ahead of the handshake answer are dropped, whether the host then
// refuses the client or accepts it.
TEST_F(DmtpClient, NothingButTheHandshakeCountsBeforeTheHostAccepts)
{
    QTemporaryDir source;
    QFile early(source.filePath("early.pdf"));
    ASSERT_TRUE(early.open(QIODevice::WriteOnly));
    early.write("%PDF-early");
    early.close();
    for (bool refused : {true, false}) {
        QStringList arguments{"--push-before-verify", FakeHostProcess::file(early.fileName())};
        if (refused)
            arguments << "--refuse";
        FakeHostProcess host(arguments);
        auto client = makeClient(host.hostAndPort(), {.reconnection = false});
        EXPECT_EQ(connect(*client).ok(), !refused);
        // The whole file went out, so only the client's filter can keep it out of the folder.
        EXPECT_EQ(host.waitFor("SENT-BEFORE-VERIFY"), QStringLiteral("SENT-BEFORE-VERIFY bytes=10")) << refused;
        EXPECT_FALSE(host.waitFor("HANDSHAKE").isEmpty());
        if (!refused) {
            // A ping after the handshake is answered after anything the host sent before it.
            EXPECT_TRUE(ping(*client, 10000));
        }
        EXPECT_EQ(folderEntries(), QStringList()) << refused;
        EXPECT_EQ(receivedTexts().size(), 0) << refused;
        EXPECT_EQ(host.count("SMALLPUSH-RESULT"), 0) << refused;
    }
}

TEST_F(DmtpClient, TextMessagesReachTheHandlerAndCoreFlagsDoNot)
{
    FakeHostProcess host;
    auto client = makeClient(host.hostAndPort());
    ASSERT_TRUE(connect(*client).ok());
    host.command("text 15 reserved");
    host.command("text 100 hello");
    host.command(QStringLiteral("text 25 你好"));
    host.command("text 44 x");
    ASSERT_TRUE(TestSupport::runUntil([&] { return receivedTexts().size() == 3; }));
    TestSupport::runUntil([] { return false; }, 200);
    const QList<QPair<quint16, QString>> expected = {{100, "hello"}, {25, QStringLiteral("你好")}, {44, "x"}};
    EXPECT_EQ(receivedTexts(), expected);
}
