// A service that drops a request on a kept-alive connection without answering (it closed the
// idle connection just as the request went out). A request that changes something must not be
// sent again behind the operation's back: each attempt reaches the service once, and each
// failed one is logged under its number.
#include "ApiTestSupport.h"

#include "API.h"
#include "Api/HttpExchange.h"

#include <QNetworkAccessManager>

#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <ostream>

using namespace ApiTest;

namespace {

// Connections opened while the client is being primed are kept alive: their list requests are
// answered once two have arrived (so that they came on two connections), and a request that changes something arriving on one of them is recorded and then
// dropped unanswered, as by a service that closed the idle connection just then. Later
// connections answer everything; told to, they answer with a redirect that keeps the method.
class KeptAliveDropper : public QObject {
public:
    struct Arrival {
        QByteArray requestLine;
        QByteArray body;
        int connection;
        qint64 atMs;
        bool answered;
    };

    static constexpr int KeptAliveCount = 2;
    // Connections opened from now on are the kept-alive ones.
    void startPriming() { m_priming = true; }
    void endPriming() { m_priming = false; }

    static constexpr const char *MovedPath = "/app-api/moved";
    bool redirectToMovedPath = false;

    // One for the process: the API's origin is read once, on the first request.
    static KeptAliveDropper &instance()
    {
        static auto *dropper = new KeptAliveDropper;
        return *dropper;
    }

    // Forgets what arrived and drops every connection, on both sides.
    void reset()
    {
        HttpExchange::client().clearConnectionCache();
        for (QTcpSocket *socket : server.findChildren<QTcpSocket *>())
            socket->abort();
        arrivals.clear();
        connections = 0;
        redirectToMovedPath = false;
        m_priming = false;
        m_held.clear();
    }

    KeptAliveDropper()
    {
        clock.start();
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket, ++connections, m_priming);
        });
    }

    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(server.serverPort()); }

    int arrivalsOf(const QByteArray &path) const
    {
        int n = 0;
        for (const Arrival &a : arrivals)
            n += a.requestLine.contains(" " + path + " ") ? 1 : 0;
        return n;
    }

    // What arrived, one line each, for a failure's message.
    std::string described() const
    {
        std::string out;
        for (const Arrival &a : arrivals)
            out += "#" + std::to_string(a.connection) + " " + a.requestLine.toStdString() + " at " +
                   std::to_string(a.atMs) + " ms" + (a.answered ? "" : " (dropped)") + "\n";
        return out;
    }

    QList<Arrival> arrivals;
    int connections = 0;

private:
    void serve(QTcpSocket *socket, int number, bool keptAlive)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, buffer, keptAlive] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray header = buffer->left(headerEnd);
            const qsizetype lengthAt = header.toLower().indexOf("\r\ncontent-length:");
            const qsizetype length =
                lengthAt < 0 ? 0 : header.mid(lengthAt + 17, header.indexOf('\r', lengthAt + 2) - lengthAt - 17).trimmed().toLongLong();
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QByteArray requestLine = header.left(header.indexOf('\r'));
            const bool drop = keptAlive && !requestLine.startsWith("GET ");
            arrivals.append({requestLine, buffer->mid(headerEnd + 4, length), number, clock.elapsed(), !drop});
            buffer->remove(0, headerEnd + 4 + length);
            if (drop) {
                socket->abort();
                return;
            }
            if (keptAlive) {
                m_held.append(socket);
                if (m_held.size() == KeptAliveCount) {
                    for (const QPointer<QTcpSocket> &held : std::exchange(m_held, {}))
                        if (held)
                            answer(held);
                }
                return;
            }
            if (redirectToMovedPath && !requestLine.contains(MovedPath)) {
                socket->write(QByteArray("HTTP/1.1 307 Temporary Redirect\r\nLocation: ") + MovedPath +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            answer(socket);
        });
    }

    static void answer(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n{\"code\":0}");
    }

    QTcpServer server;
    QElapsedTimer clock;
    bool m_priming = false;
    QList<QPointer<QTcpSocket>> m_held;
};

struct ChangingOperation {
    const char *name;
    QByteArray path;
    std::function<QCoro::Task<std::optional<ApiResult<QString>>>()> call;
};

void PrintTo(const ChangingOperation &operation, std::ostream *out)
{
    *out << operation.name;
}

class KeptAliveConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TAMSEL_API_ORIGIN", dropper.origin());
        dropper.reset();
        signIn(QStringLiteral("bearer-secret-123"));
    }
    void TearDown() override
    {
        signOut();
    }

    // Two list requests at once, answered together, leave the client with two kept-alive
    // connections.
    void primeKeptAliveConnections()
    {
        dropper.startPriming();
        int done = 0;
        auto list = [&done]() -> QCoro::Task<> {
            co_await API::ListPendingFiles(QStringLiteral("bearer-secret-123"));
            ++done;
        };
        auto first = list();
        auto second = list();
        ASSERT_TRUE(TestSupport::runUntil([&] { return done == KeptAliveDropper::KeptAliveCount; }));
        dropper.endPriming();
    }

    KeptAliveDropper &dropper = KeptAliveDropper::instance();
};

class KeptAliveDrop : public KeptAliveConnections, public ::testing::WithParamInterface<ChangingOperation> {};

} // namespace

// Sending the body again because the service asked for it is not a blind repeat.
TEST_F(KeptAliveConnections, ARedirectThatKeepsTheMethodStillCarriesTheBody)
{
    dropper.redirectToMovedPath = true;
    LogCapture log;
    std::optional<std::optional<ApiResult<QString>>> outcome;
    // A named lambda: the coroutine reads its captures through it until it ends.
    auto cancel = [&]() -> QCoro::Task<> { outcome = co_await API::CancelJob(7); };
    auto task = cancel();
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }));

    ASSERT_TRUE(outcome->has_value()) << log.all();
    EXPECT_EQ((*outcome)->code, 0);
    ASSERT_EQ(dropper.arrivals.size(), 2) << dropper.described();
    EXPECT_TRUE(dropper.arrivals[0].requestLine.startsWith("POST /app-api/atenant/client/jobs/cancel "));
    EXPECT_TRUE(dropper.arrivals[1].requestLine.startsWith("POST /app-api/moved "));
    EXPECT_FALSE(dropper.arrivals[0].body.isEmpty());
    EXPECT_EQ(dropper.arrivals[1].body, dropper.arrivals[0].body);
    EXPECT_EQ(log.count("error|"), 0) << log.all();
}

TEST_P(KeptAliveDrop, EachAttemptReachesTheServiceOnceAndEachFailureIsLogged)
{
    const ChangingOperation &operation = GetParam();
    primeKeptAliveConnections();
    ASSERT_FALSE(HasFatalFailure());
    const int keptAlive = KeptAliveDropper::KeptAliveCount;
    LogCapture log;

    std::optional<std::optional<ApiResult<QString>>> outcome;
    auto call = [&]() -> QCoro::Task<> { outcome = co_await operation.call(); };
    auto task = call();
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }, 20000));

    // Every kept-alive connection takes one attempt and drops it; the next attempt, on a fresh
    // connection, is answered.
    ASSERT_TRUE(outcome->has_value()) << log.all();
    EXPECT_EQ((*outcome)->code, 0);
    ASSERT_EQ(dropper.arrivalsOf(operation.path), keptAlive + 1) << dropper.described() << log.all();
    EXPECT_EQ(log.count(std::string("error|Failed ") + operation.name + " #"), keptAlive) << log.all();
    for (int n = 0; n < keptAlive; ++n)
        EXPECT_EQ(log.count(std::string("error|Failed ") + operation.name + " #" + std::to_string(n)), 1) << log.all();

    // The arrivals are the operation's own attempts: a retry wait lies between each two.
    QList<KeptAliveDropper::Arrival> ofOperation;
    for (const auto &a : dropper.arrivals)
        if (a.requestLine.contains(" " + operation.path + " "))
            ofOperation.append(a);
    for (qsizetype i = 1; i < ofOperation.size(); ++i)
        EXPECT_GE(ofOperation[i].atMs - ofOperation[i - 1].atMs, API::RetryDelayMilliseconds);
    EXPECT_TRUE(ofOperation.last().answered);
}

INSTANTIATE_TEST_SUITE_P(
    ChangingOperations, KeptAliveDrop,
    ::testing::Values(
        ChangingOperation{"CancelJob", "/app-api/atenant/client/jobs/cancel", [] { return API::CancelJob(7); }},
        ChangingOperation{"CancelComputer", "/app-api/atenant/client/devices/cancel",
                          [] { return API::CancelComputer(8); }},
        ChangingOperation{"ModifyPrintMode", "/app-api/atenant/client/profile",
                          [] { return API::ModifyPrintMode(QStringLiteral("Direct")); }},
        ChangingOperation{"SubmitFeedback", "/app-api/atenant/feedback/pc/add",
                          [] {
                              static QTemporaryDir folder;
                              const QString path = folder.filePath(QStringLiteral("截图.png"));
                              QFile file(path);
                              file.open(QIODevice::WriteOnly);
                              file.write(QByteArray(20000, 'x'));
                              file.close();
                              return API::SubmitFeedbackAsync(QStringLiteral("打印问题"), QStringLiteral("说明"),
                                                              QStringList{path}, QString());
                          }}),
    [](const ::testing::TestParamInfo<ChangingOperation> &info) { return std::string(info.param.name); });
