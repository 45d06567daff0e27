// A stand-in print host: a DMTP service on loopback for tests, benchmarks and local runs.
//
//   fake-print-host [--port N] [--token T] [--refuse] [--no-pong] [--section-size N]
//                   [--cut-after N] [--verify-timeout MS] [--push-on-handshake FILE]
//                   [--push-before-verify FILE] [--keep-running]
//
// It prints "LISTENING <port>" once ready, then one line per event. Commands on standard
// input (one per line) act on every online link (NAME, percent-encoded, is the file name
// the push announces; by default the file's own):
//   ping | pong on|off | refuse on|off | section-size N | cut-after N | stall-after N
//   push FILE SAVEPATH [NAME] | push-bytes LENGTH SAVEPATH [NAME] | smallpush FILE SAVEPATH [NAME]
//   pull PATH | smallpull PATH | text FLAG TEXT... | close REASON... | drop | half-open | raw HEX
//   setid NEWID | plain-send PORT LENGTH | sessions | quit
#include "HostOptions.h"
#include "HostSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Without the flush, output to a pipe would sit in the C library's buffer, and a test waiting
    // for LISTENING or OK would stall.
    std::fflush(stdout);
}

// The service's default ids: the four little-endian bytes of a counter, in upper-case hex.
QString sessionId(quint32 counter)
{
    // The lowest byte comes first: counter 1 gives 01-00-00-00 and counter 427 (0x1AB) gives
    // AB-01-00-00.
    return QStringLiteral("%1-%2-%3-%4")
        .arg(counter & 0xff, 2, 16, QLatin1Char('0'))
        .arg((counter >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((counter >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((counter >> 24) & 0xff, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A file name given on the command line, percent-encoded so it can hold any character.
QString sentName(const QString &encoded) { return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8())); }

class FakeHost : public QObject {
public:
    explicit FakeHost(HostOptions options) : m_options(std::move(options)) {}

    bool listen(quint16 port)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                const auto idHeld = [this](const HostSession *asking, const QString &id) {
                    return std::any_of(m_sessions.cbegin(), m_sessions.cend(),
                                       [&](const HostSession *s) { return s != asking && s->id() == id; });
                };
                auto *session = new HostSession(socket, sessionId(++m_counter), m_options, idHeld, this);
                m_sessions.append(session);
                say(QStringLiteral("ACCEPTED id=%1").arg(session->id()));
                connect(session, &HostSession::closed, this, [this](HostSession *s) {
                    m_sessions.removeAll(s);
                    s->deleteLater();
                });
            }
        });
        m_server.setMaxPendingConnections(1000);
        return m_server.listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return m_server.serverPort(); }

    void command(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        const QString verb = words[0];
        const auto arg = [&](int i) { return i < words.size() ? words[i] : QString(); };
        const auto rest = [&](int i) { return words.mid(i).join(QLatin1Char(' ')); };
        if (verb == QLatin1String("pong")) {
            m_options.answerPings = arg(1) != QLatin1String("off");
        } else if (verb == QLatin1String("refuse")) {
            m_options.refuseAll = arg(1) != QLatin1String("off");
        } else if (verb == QLatin1String("section-size")) {
            m_options.sectionSize = arg(1).toInt();
        } else if (verb == QLatin1String("cut-after")) {
            m_options.cutAfterSections = arg(1).toInt();
        } else if (verb == QLatin1String("stall-after")) {
            m_options.stallAfterSections = arg(1).toInt();
        } else if (verb == QLatin1String("plain-send")) {
            plainSend(quint16(arg(1).toUInt()), arg(2).toLongLong());
        } else if (verb == QLatin1String("sessions")) {
            say(QStringLiteral("SESSIONS %1").arg(online().size()));
        } else if (verb == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else {
            const QList<HostSession *> targets = online();
            for (HostSession *s : targets) {
                if (verb == QLatin1String("ping")) s->ping();
                else if (verb == QLatin1String("push")) s->push(arg(1), 0, arg(2), sentName(arg(3)));
                else if (verb == QLatin1String("push-bytes")) s->push(QString(), arg(1).toLongLong(), arg(2), sentName(arg(3)));
                else if (verb == QLatin1String("smallpush")) s->smallPush(arg(1), arg(2), sentName(arg(3)));
                else if (verb == QLatin1String("pull")) s->pull(rest(1));
                else if (verb == QLatin1String("smallpull")) s->smallPull(rest(1));
                else if (verb == QLatin1String("text")) s->text(quint16(arg(1).toUInt()), rest(2).toUtf8());
                else if (verb == QLatin1String("close")) s->close(rest(1));
                else if (verb == QLatin1String("drop")) s->drop();
                else if (verb == QLatin1String("half-open")) s->halfOpen();
                else if (verb == QLatin1String("raw")) s->raw(QByteArray::fromHex(rest(1).toLatin1()));
                else if (verb == QLatin1String("setid")) s->setId(arg(1));
            }
            if (targets.isEmpty())
                say(QStringLiteral("NO-SESSION %1").arg(verb));
        }
        say(QStringLiteral("OK %1").arg(verb));
    }

private:
    // The same bytes a push carries, over a bare TCP connection (for benchmarks).
    void plainSend(quint16 port, qint64 length)
    {
        auto *socket = new QTcpSocket(this);
        // pump is copied into two connections below; the shared pointers make both copies use one
        // buffer and one progress counter.
        auto pattern = std::make_shared<QByteArray>(m_options.sectionSize, 'p');
        auto sent = std::make_shared<qint64>(0);
        const auto pump = [socket, pattern, sent, length] {
            // Stops filling once four sections are queued: with 524288 bytes a section, it pauses
            // at 2 MiB until bytesWritten calls pump again.
            while (*sent < length && socket->bytesToWrite() < 4 * pattern->size()) {
                // The last piece is cut to fit: 1000000 bytes go out as 524288 and then 475712.
                const qint64 n = qMin<qint64>(pattern->size(), length - *sent);
                socket->write(pattern->constData(), n);
                *sent += n;
            }
            // Bytes handed to write may still be queued, so the end is reported when the queue is
            // empty too.
            if (*sent >= length && socket->bytesToWrite() == 0) {
                say(QStringLiteral("PLAIN-SENT bytes=%1").arg(length));
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::connected, this, pump);
        connect(socket, &QTcpSocket::bytesWritten, this, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->connectToHost(QHostAddress::LocalHost, port);
    }

    QList<HostSession *> online() const
    {
        QList<HostSession *> result;
        for (HostSession *s : m_sessions)
            if (s->online())
                result.append(s);
        return result;
    }

    HostOptions m_options;
    QTcpServer m_server;
    QList<HostSession *> m_sessions;
    quint32 m_counter = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port("port", "TCP port on 127.0.0.1 (0 picks a free one).", "port", "0");
    const QCommandLineOption token("token", "The verify token accepted.", "token", "abcd");
    const QCommandLineOption refuse("refuse", "Refuse every handshake.");
    const QCommandLineOption noPong("no-pong", "Do not answer pings.");
    const QCommandLineOption sectionSize("section-size", "Section size of large pushes.", "bytes", "524288");
    const QCommandLineOption cutAfter("cut-after", "Drop the link after N sections of the first push.", "n", "-1");
    const QCommandLineOption verifyTimeout("verify-timeout", "Close links not verified in time.", "ms", "3000");
    const QCommandLineOption pushOnHandshake("push-on-handshake", "Send this file to every link once verified.", "file");
    const QCommandLineOption pushBeforeVerify("push-before-verify", "Send this file and a text before answering a handshake.", "file");
    const QCommandLineOption keepRunning("keep-running", "Keep running when standard input ends.");
    parser.addOptions({port, token, refuse, noPong, sectionSize, cutAfter, verifyTimeout, pushOnHandshake, pushBeforeVerify, keepRunning});
    parser.process(app);

    HostOptions options;
    options.token = parser.value(token);
    options.refuseAll = parser.isSet(refuse);
    options.answerPings = !parser.isSet(noPong);
    options.sectionSize = parser.value(sectionSize).toInt();
    options.cutAfterSections = parser.value(cutAfter).toInt();
    options.verifyTimeoutMs = parser.value(verifyTimeout).toInt();
    options.pushOnHandshake = parser.value(pushOnHandshake);
    options.pushBeforeVerify = parser.value(pushBeforeVerify);

    FakeHost host(options);
    if (!host.listen(quint16(parser.value(port).toUInt()))) {
        std::fputs("cannot listen\n", stderr);
        return 1;
    }
    say(QStringLiteral("LISTENING %1").arg(host.port()));

    // Standard input is read on a thread of its own; each line runs on the main thread.
    const bool endWithInput = !parser.isSet(keepRunning);
    QThread *reader = QThread::create([&host, endWithInput] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line).trimmed();
            QMetaObject::invokeMethod(&host, [&host, text] { host.command(text); }, Qt::QueuedConnection);
        }
        if (endWithInput)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    reader->start();
    const int code = app.exec();
    reader->terminate();
    reader->wait(100);
    return code;
}
