// A stand-in for a running first instance, for the hand-over tests: takes the single-instance
// lock and, depending on its mode, listens on the instance pipe. Reports on stdout, one line
// each: "first" or "second", "listening", then per connection what it received, as hex.
//   hold    take the lock, no listener
//   serve   the application's pipe server: "line <hex>" per received line
//   raw     a plain local server: "raw <hex>" with every byte of each connection
// It runs until it is killed.
#include "Services/InstancePipeServer.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

namespace {

void report(const QByteArray &line)
{
    std::fputs((line + "\n").constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString mode = application.arguments().value(1);

    auto lock = Platform::acquireSingleInstanceLock("Global\\TamSel.SingleInstance");
    if (!lock)
        return 2;
    report(lock->isFirstInstance() ? "first" : "second");
    if (!lock->isFirstInstance())
        return 0;

    InstancePipeServer server;
    QLocalServer raw;
    if (mode == QLatin1String("serve")) {
        QObject::connect(&server, &InstancePipeServer::lineReceived, [](const QString &line) {
            report("line " + line.toUtf8().toHex());
        });
        server.start();
        if (!server.isListening())
            return 3;
        report("listening");
    } else if (mode == QLatin1String("raw")) {
        QObject::connect(&raw, &QLocalServer::newConnection, [&raw] {
            while (QLocalSocket *client = raw.nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                QObject::connect(client, &QLocalSocket::readyRead, client, [client, received] { *received += client->readAll(); });
                QObject::connect(client, &QLocalSocket::disconnected, client, [client, received] {
                    *received += client->readAll();
                    report("raw " + received->toHex());
                    client->deleteLater();
                });
            }
        });
        const QString name = server.serverName();
        QLocalServer::removeServer(name);
        if (!raw.listen(name))
            return 3;
        report("listening");
    }
    return application.exec();
}
