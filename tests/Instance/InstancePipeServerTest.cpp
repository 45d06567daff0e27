// The listening side of the hand-over against clients that do not behave: whatever they send,
// the handler sees at most one line per connection and the listener stays up.
#include "Services/InstancePipeServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

class InstancePipeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&m_server, &InstancePipeServer::lineReceived, [this](const QString &line) { m_lines << line; });
        m_server.start();
        ASSERT_TRUE(m_server.isListening());
    }

    static QString uniqueName()
    {
        static int count = 0;
        return QStringLiteral("tamsel-pipe-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    }

    // Connects, writes `bytes` and closes (or stays connected when `close` is false). The
    // client lives until the test ends, so what it wrote goes out while the event loop runs.
    QLocalSocket *send(const QByteArray &bytes, bool close = true)
    {
        QLocalSocket *client = m_clients.emplace_back(std::make_unique<QLocalSocket>()).get();
        client->connectToServer(m_server.serverName());
        EXPECT_TRUE(client->waitForConnected(10000));
        client->write(bytes);
        if (close)
            client->disconnectFromServer();
        return client;
    }

    // Sends a well-behaved line afterwards and waits for it: everything before it has then been
    // dealt with, one connection after the other.
    QStringList linesBeforeMarker()
    {
        send("marker\r\n");
        EXPECT_TRUE(TestSupport::runUntil([&] { return m_lines.contains("marker"); }, 10000)) << m_lines.join('|').toStdString();
        QStringList before = m_lines;
        before.removeAll("marker");
        m_lines.clear();
        return before;
    }

    std::vector<std::unique_ptr<QLocalSocket>> m_clients;
    QString m_name = uniqueName();
    InstancePipeServer m_server{m_name};
    QStringList m_lines;
};

TEST_F(InstancePipeServerTest, TakesTheFirstLineOfEachConnection)
{
    struct Case {
        QByteArray sent;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"tamsel://login?code=1&state=2\r\nsecond\r\n", {"tamsel://login?code=1&state=2"}},
        {"\xEF\xBB\xBFwith mark\r\n", {"with mark"}},
        {"cr only\rrest", {"cr only"}},
        {"lf only\nrest", {"lf only"}},
        {"no line end", {"no line end"}},
        {"\r\n", {}},
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB", {}}, // part of a mark, then the end
        {QByteArray("nul\0inside\n", 11), {QString::fromUtf8("nul\0inside", 10)}},
        {"\xFF\xFE garbage \x80\n", {QString::fromUtf8("\xFF\xFE garbage \x80")}},
        {"\xE6\x89\xAB\xE6\x8F\x8F\r\n", {QStringLiteral("扫描")}},
    };
    for (const Case &c : cases) {
        send(c.sent);
        EXPECT_EQ(linesBeforeMarker(), c.lines) << c.sent.toHex().constData();
    }
}

TEST_F(InstancePipeServerTest, CutsAFloodToOneCappedLineAndGoesOn)
{
    const QByteArray flood(3 * 1024 * 1024, 'z'); // megabytes without a line end
    QLocalSocket *client = send(flood, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !m_lines.isEmpty(); }, 10000));
    EXPECT_EQ(m_lines, QStringList{QString(InstancePipeServer::MaxLineBytes, QLatin1Char('z'))});
    m_lines.clear();
    client->abort();
    EXPECT_TRUE(linesBeforeMarker().isEmpty());
}

TEST_F(InstancePipeServerTest, DropsAClientThatSaysNothingAndServesTheNextOne)
{
    m_server.setClientTimeout(200);
    send("partial line", false);
    send("queued\r\n");
    // The silent client is dropped after the time-out, then the pause after a failure, and
    // the queued sender comes next.
    ASSERT_TRUE(TestSupport::runUntil([&] { return m_lines.contains("queued"); }, 10000));
    EXPECT_EQ(m_lines, QStringList{"queued"});
}

TEST_F(InstancePipeServerTest, StopLeavesNoListenerAndStartListensAgain)
{
    m_server.stop();
    EXPECT_FALSE(m_server.isListening());
    QLocalSocket client;
    client.connectToServer(m_server.serverName());
    EXPECT_FALSE(client.waitForConnected(200));

    m_server.start();
    ASSERT_TRUE(m_server.isListening());
    EXPECT_TRUE(linesBeforeMarker().isEmpty());
}

TEST_F(InstancePipeServerTest, TakesOverTheNameOfACrashedListenerButNeverOfALiveOne)
{
    InstancePipeServer second{m_name};
    second.start();
    EXPECT_FALSE(second.isListening()); // the first one is alive: "Pipe error", retried later
    second.stop();
    EXPECT_TRUE(linesBeforeMarker().isEmpty()); // and the first one still works

    // A socket file left behind, as by a crash: listening removes it.
    m_server.stop();
    QLocalServer leftover;
    leftover.setSocketOptions(QLocalServer::NoOptions);
    ASSERT_TRUE(leftover.listen(m_server.serverName()));
    const QString path = leftover.fullServerName();
    leftover.close(); // removes the file ...
    QFile(path).open(QIODevice::WriteOnly); // ... so put a dead one there
    InstancePipeServer third{m_name};
    QStringList lines;
    QObject::connect(&third, &InstancePipeServer::lineReceived, [&](const QString &line) { lines << line; });
    third.start();
    ASSERT_TRUE(third.isListening());
    send("after crash\n");
    EXPECT_TRUE(TestSupport::runUntil([&] { return lines == QStringList{"after crash"}; }, 10000));
}

#ifndef Q_OS_WIN
// A leftover socket file of another user (Linux); Windows pipes are no files.
TEST_F(InstancePipeServerTest, NeverTakesOverWhatAnotherUserLeftInItsPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root to be made";
    const QString name = uniqueName();
    InstancePipeServer server{name};
    QFile leftover(server.serverName());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ASSERT_EQ(::chown(QFile::encodeName(leftover.fileName()).constData(), 65534, 65534), 0);
    server.start();
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(leftover.exists());
    server.stop();
    leftover.remove();
}

#endif

} // namespace
