// The header lines of a request in the order they go over the wire, read by a bare TCP
// listener on loopback that answers every request with a fixed envelope.
#include "API.h"
#include "GlobalData.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Accepts connections, keeps each request's header block and answers it.
class HeaderRecorder : public QObject {
public:
    HeaderRecorder()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer += socket->readAll();
                    const qsizetype end = buffer.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    headerBlocks.append(buffer.left(end));
                    buffer.clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n"
                                  "Connection: close\r\n\r\n{\"code\":0}");
                    socket->disconnectFromHost();
                });
            }
        });
    }

    // The names of the header lines of request `i`, in order, leaving out those Qt adds itself.
    QList<QByteArray> names(int i) const
    {
        QList<QByteArray> out;
        const QList<QByteArray> lines = headerBlocks.at(i).split('\n');
        for (qsizetype l = 1; l < lines.size(); ++l) {
            const QByteArray name = lines[l].left(lines[l].indexOf(':')).trimmed();
            if (!QList<QByteArray>{"Host", "Connection", "Accept-Encoding", "Accept-Language", "Content-Length"}.contains(name))
                out.append(name);
        }
        return out;
    }

    QTcpServer server;
    QByteArray buffer;
    QList<QByteArray> headerBlocks;
};

} // namespace

TEST(WireHeaders, ListAndChangeRequestsSendTheirHeadersInOrder)
{
    HeaderRecorder recorder;
    qputenv("TAMSEL_API_ORIGIN", "http://127.0.0.1:" + QByteArray::number(recorder.server.serverPort()));
    LirretClientLoginResultVo user;
    user.token = QStringLiteral("t");
    GlobalData::UserInfo = user;

    bool listed = false, cancelled = false;
    const QString token = user.token;
    auto list = [&]() -> QCoro::Task<> {
        co_await API::ListPendingFiles(token);
        listed = true;
    };
    auto cancel = [&]() -> QCoro::Task<> {
        co_await API::CancelJob(1);
        cancelled = true;
    };
    auto a = list();
    ASSERT_TRUE(TestSupport::runUntil([&] { return listed; }));
    auto b = cancel();
    ASSERT_TRUE(TestSupport::runUntil([&] { return cancelled; }));

    ASSERT_EQ(recorder.headerBlocks.size(), 2);
    EXPECT_TRUE(recorder.headerBlocks[0].startsWith("GET /app-api/atenant/client/jobs HTTP/1.1"));
    EXPECT_EQ(recorder.names(0), (QList<QByteArray>{"User-Agent", "Accept", "Authorization", "X-Request-Sign", "X-Request-Timestamp"}));
    EXPECT_TRUE(recorder.headerBlocks[1].startsWith("POST /app-api/atenant/client/jobs/cancel HTTP/1.1"));
    // The body's own header follows the request's.
    EXPECT_EQ(recorder.names(1), (QList<QByteArray>{"User-Agent", "Accept", "Authorization", "Content-Type"}));
}
