// Runs a program for a test process that cannot give it pipes of its own (a Windows test under
// wine starting a program of the build machine): the program's standard input, output and
// error, and how it ended, travel over one loopback TCP connection that the test listens on.
//
//   process-bridge PORT NONCE PROGRAM [ARGUMENTS...]
//
// It connects to 127.0.0.1:PORT, first sends NONCE (so the test knows the connection is its
// own), then relays frames (BridgeFrames.h) until the program has ended. When the connection
// goes, the program is killed: a test that dies leaves nothing running.
#include "BridgeFrames.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3) {
        std::fputs("usage: process-bridge PORT NONCE PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, quint16(arguments[0].toUInt()));
    if (!link.waitForConnected(10000)) {
        std::fprintf(stderr, "process-bridge: cannot connect: %s\n", qPrintable(link.errorString()));
        return 1;
    }
    link.write(BridgeFrames::encode('h', arguments[1].toLatin1()));

    QProcess program;
    bool ended = false;
    const auto relayOutput = [&] {
        if (const QByteArray out = program.readAllStandardOutput(); !out.isEmpty())
            link.write(BridgeFrames::encode('o', out));
        if (const QByteArray err = program.readAllStandardError(); !err.isEmpty())
            link.write(BridgeFrames::encode('e', err));
    };
    const auto end = [&](char kind, const QByteArray &why) {
        if (ended)
            return;
        ended = true;
        relayOutput();
        link.write(BridgeFrames::encode(kind, why));
        link.disconnectFromHost();
        if (link.state() == QAbstractSocket::UnconnectedState)
            app.quit();
    };
    QObject::connect(&program, &QProcess::readyReadStandardOutput, &app, relayOutput);
    QObject::connect(&program, &QProcess::readyReadStandardError, &app, relayOutput);
    QObject::connect(&program, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        end('x', status == QProcess::NormalExit ? QByteArray::number(code) : QByteArray("crashed"));
    });
    QObject::connect(&program, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end('s', program.errorString().toUtf8());
    });

    BridgeFrames::Reader reader;
    QObject::connect(&link, &QTcpSocket::readyRead, &app, [&] {
        reader.append(link.readAll());
        while (const auto frame = reader.next()) {
            if (frame->kind == 'i')
                program.write(frame->payload);
            else if (frame->kind == 'c')
                program.closeWriteChannel();
            else if (frame->kind == 'k')
                program.kill();
        }
        if (reader.broken())
            link.abort();
    });
    QObject::connect(&link, &QTcpSocket::disconnected, &app, [&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
        app.quit();
    });

    program.start(arguments[2], arguments.mid(3));
    return app.exec();
}
