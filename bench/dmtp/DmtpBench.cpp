#include "Client/DmtpHeartbeatPlugin.h"
#include "Client/DmtpReconnectionPlugin.h"
#include "Client/TcpDmtpClient.h"
#include "FileTransfer/DmtpFileTransferFeature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Dmtp;

namespace {

// Turns the event loop, sleeping between checks, so the waiting costs no CPU time itself.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return done();
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Host {
public:
    explicit Host(QStringList arguments)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_lines += QString::fromUtf8(m_process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        });
        m_process.start(QStringLiteral(FAKE_PRINT_HOST_PATH), QStringList{"--port", "0"} + arguments);
        m_port = quint16(waitFor("LISTENING").section(' ', 1, 1).toUInt());
    }
    ~Host()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString waitFor(const QString &prefix, int timeoutMs = 600000)
    {
        QString found;
        runUntil(
            [&] {
                for (; m_taken < m_lines.size(); ++m_taken)
                    if (m_lines[m_taken].startsWith(prefix)) {
                        found = m_lines[m_taken++];
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    void command(const QString &line) { m_process.write((line + '\n').toUtf8()); }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_taken = 0;
    quint16 m_port = 0;
};

class SaveInFolder : public DmtpPlugin, public IDmtpFileTransferringPlugin {
public:
    explicit SaveInFolder(QString folder) : m_folder(std::move(folder)) {}
    void OnDmtpFileTransferring(TcpDmtpClient &, FileTransferringEventArgs &e) override
    {
        e.IsPermitOperation = true;
        e.SavePath = QDir(m_folder).filePath(QStringLiteral("pushed.bin"));
        e.InvokeNext();
    }

private:
    QString m_folder;
};

std::unique_ptr<TcpDmtpClient> makeClient(quint16 port, const QString &folder)
{
    auto client = std::make_unique<TcpDmtpClient>();
    client->Setup(DmtpConfig()
                      .SetRemoteIPHost(QStringLiteral("127.0.0.1:%1").arg(port))
                      .SetVerifyToken("abcd")
                      .SetMetadata({{"lrrt", "a"}, {"UserId", "1"}, {"UserName", "bench"}})
                      .ConfigurePlugins([folder](DmtpPluginManager &plugins) {
                          plugins.Add<DmtpFileTransferFeature>();
                          plugins.Add<SaveInFolder>(folder);
                          plugins.Add<DmtpHeartbeatPlugin>(3000, 3);
                          plugins.Add<DmtpReconnectionPlugin>()->UsePolling(3000).SetActionForCheck(
                              [](TcpDmtpClient &c, int) {
                                  return c.PingAsync(5000).then([&c](bool ok) -> std::optional<bool> {
                                      if (ok)
                                          return true;
                                      if (c.GetLastActiveTime().msecsTo(QDateTime::currentDateTimeUtc()) >= 3000)
                                          return false;
                                      return std::nullopt;
                                  });
                              });
                      }));
    return client;
}

bool connectClient(TcpDmtpClient &client)
{
    QFuture<ConnectResult> future = client.ConnectAsync();
    runUntil([&] { return future.isFinished(); }, 10000);
    return future.isFinished() && future.result().ok();
}

void pushBenchmark(qint64 bytes, int sectionSize)
{
    QTemporaryDir folder(QDir::currentPath() + "/dmtp-bench-XXXXXX");
    Host host({"--section-size", QString::number(sectionSize)});
    auto client = makeClient(host.port(), folder.path());
    if (!connectClient(*client)) {
        std::printf("push: could not connect\n");
        return;
    }
    const qint64 rssBefore = statusKiB("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    host.command(QStringLiteral("push-bytes %1 pushed.bin").arg(bytes));
    const QString result = host.waitFor("PUSH-RESULT");
    const double dmtpSeconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = statusKiB("VmHWM:");
    const qint64 saved = QFileInfo(folder.filePath("pushed.bin")).size();

    // The same bytes over a bare TCP connection, written to a file in the same folder.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QFile sink(folder.filePath("plain.bin"));
    sink.open(QIODevice::WriteOnly);
    qint64 received = 0;
    bool ended = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            const QByteArray data = socket->readAll();
            sink.write(data);
            received += data.size();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, [&] { ended = true; });
    });
    timer.restart();
    host.command(QStringLiteral("plain-send %1 %2").arg(server.serverPort()).arg(bytes));
    runUntil([&] { return ended && received >= bytes; }, 600000);
    sink.flush();
    const double plainSeconds = double(timer.nsecsElapsed()) / 1e9;

    const double mib = double(bytes) / (1024.0 * 1024.0);
    std::printf("push of %.0f MiB in %d KiB sections: %s\n", mib, sectionSize / 1024, qPrintable(result.section(' ', 1, 2)));
    std::printf("  saved file:        %lld bytes\n", static_cast<long long>(saved));
    std::printf("  DMTP push:         %.1f MB/s (%.2f s)\n", double(bytes) / 1e6 / dmtpSeconds, dmtpSeconds);
    std::printf("  plain TCP to file: %.1f MB/s (%.2f s)\n", double(bytes) / 1e6 / plainSeconds, plainSeconds);
    std::printf("  ratio DMTP/plain:  %.0f %%\n", 100.0 * plainSeconds / dmtpSeconds);
    std::printf("  client RSS before: %.1f MiB, peak: %.1f MiB, growth: %.1f MiB\n", double(rssBefore) / 1024,
                double(peak) / 1024, double(peak - rssBefore) / 1024);
}

void idleLinksBenchmark(int links, int holdSeconds)
{
    QTemporaryDir folder;
    Host host({});
    std::vector<std::unique_ptr<TcpDmtpClient>> clients;
    for (int i = 0; i < links; ++i) {
        clients.push_back(makeClient(host.port(), folder.path()));
        if (!connectClient(*clients.back())) {
            std::printf("idle links: link %d could not connect\n", i);
            return;
        }
    }
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    runUntil([&] { return timer.elapsed() >= holdSeconds * 1000; }, holdSeconds * 1000 + 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    int online = 0;
    for (const auto &c : clients)
        online += c->Online() ? 1 : 0;
    std::printf("%d links held for %d s: client CPU time %.3f s, %d still online, RSS %.1f MiB\n", links, holdSeconds, cpu,
                online, double(statusKiB("VmRSS:")) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption bytes("bytes", "Bytes to push.", "n", QString::number(1LL << 30));
    const QCommandLineOption section("section-size", "Section size.", "n", QString::number(512 * 1024));
    const QCommandLineOption links("links", "Idle links.", "n", "100");
    const QCommandLineOption hold("hold-seconds", "How long the idle links are held.", "s", "60");
    parser.addOptions({bytes, section, links, hold});
    parser.process(app);
    pushBenchmark(parser.value(bytes).toLongLong(), parser.value(section).toInt());
    idleLinksBenchmark(parser.value(links).toInt(), parser.value(hold).toInt());
    return 0;
}
