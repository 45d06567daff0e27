#include "InstanceHandOver.h"

#include "Log.h"

#include <Platform.h>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace InstanceHandOver {
namespace {

// Waiting for a listener means trying again until the time-out: a local socket with no
// server fails at once instead of waiting for one to appear. What another user put in the
// listener's place is never connected to: it would receive the sign-in link.
bool connectWithin(QLocalSocket &socket, const QString &serverName, QDeadlineTimer deadline)
{
    for (;;) {
        if (Platform::isOwnLocalServer(serverName.toStdString())) {
            socket.connectToServer(serverName, QIODevice::WriteOnly);
            if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
                return true;
            socket.abort();
        }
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
    const QString serverName = QString::fromStdString(Platform::localServerName(PipeName));
    if (serverName.isEmpty())
        return false;
    QLocalSocket socket;
    if (!connectWithin(socket, serverName, QDeadlineTimer(ConnectTimeoutMs)))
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
