#include "InstanceHandOver.h"

#include "Log.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace InstanceHandOver {
namespace {

// Waiting for a listener means trying again until the time-out: a local socket with no
// server fails at once instead of waiting for one to appear.
bool connectWithin(QLocalSocket &socket, QDeadlineTimer deadline)
{
    for (;;) {
        socket.connectToServer(QString::fromLatin1(PipeName), QIODevice::WriteOnly);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            return true;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, deadline.remainingTime())));
        if (deadline.hasExpired())
            return false;
    }
}

bool writeAll(QLocalSocket &socket, const QByteArray &bytes, QDeadlineTimer deadline)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return socket.flush() || socket.bytesToWrite() == 0;
}

} // namespace

bool SendUrlToRunningInstance(const QString &text)
{
    QLocalSocket socket;
    if (!connectWithin(socket, QDeadlineTimer(ConnectTimeoutMs)))
        return false;
    // The listener reads one short line; a huge argument list must not hold this process up.
    if (!writeAll(socket, text.toUtf8() + "\r\n", QDeadlineTimer(ConnectTimeoutMs)))
        return false;
    // A sign-in link carries a one-time code: the text itself stays out of the log.
    Log::info("args write to pipe = ");
    socket.disconnectFromServer();
    return true;
}

} // namespace InstanceHandOver
