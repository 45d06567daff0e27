#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLocalServer;
class QLocalSocket;

// The listening side of the hand-over between instances: a later instance of the client
// connects to the local pipe, writes one line (its command-line arguments) and closes.
// Listens while a WeChat sign-in waits for its returning link.
//
// It takes one connection at a time and reads only its first line: the text up to CR, LF,
// CR LF or the end of the stream, after a UTF-8 byte-order mark if there is one, cut at
// MaxLineBytes. A non-empty line is emitted as `lineReceived`; everything after it is dropped.
//
// Design choice: the server runs on the event loop of the thread that owns it (the UI thread)
// with non-blocking sockets rather than on a pool thread of its own, so a received line is
// already on the UI thread, and nothing is shared between threads (no thread, no lock).
class InstancePipeServer : public QObject {
    Q_OBJECT

public:
    static constexpr const char *DefaultPipeName = "CorvaneTamSel_Instance_Pipe";
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    static constexpr int PauseAfterFailureMs = 1000;
    // A client that neither ends its line nor closes within this time is dropped, so a silent
    // client cannot keep the next sender out for good.
    static constexpr int DefaultClientTimeoutMs = 5000;

    explicit InstancePipeServer(QString pipeName = QString::fromLatin1(DefaultPipeName), QObject *parent = nullptr);
    ~InstancePipeServer() override;

    // Starts listening. A failure is logged as "Pipe error" and listening is tried again after
    // the pause until `stop`.
    void start();
    // Stops listening and drops the current client: a later sender finds no listener.
    void stop();
    bool isListening() const;
    // Where it listens: the pipe of this name on Windows; elsewhere a socket in a folder only
    // this user can reach (empty when there is none), so no other user of the computer can
    // take the name first and receive what a later instance hands over.
    QString serverName() const;

    void setClientTimeout(int milliseconds) { m_clientTimeout.setInterval(milliseconds); }

Q_SIGNALS:
    void lineReceived(const QString &line);

private:
    void listen();
    void logListening() const;
    bool isStale(const QString &serverName) const;
    void takeNextClient();
    void readClient();
    void finishClient(bool endOfStream);
    void fail(const QString &what);
    void dropClient();

    QString m_pipeName;
    QLocalServer *m_server = nullptr;
    QPointer<QLocalSocket> m_client;
    QByteArray m_line;
    bool m_bomChecked = false;
    bool m_running = false;
    bool m_paused = false;
    QTimer m_clientTimeout;
    QTimer m_pause;
};
