#include "TestProcess.h"

#include "BridgeFrames.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Wine's own path conversions; a real Windows has neither, and needs none.
template <typename Function>
Function wineFunction(const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32"), name)));
}
#endif

// The bridge program as this process starts it.
QString bridgeProgram()
{
    const QString path = QStringLiteral(PROCESS_BRIDGE_PATH);
#ifdef Q_OS_WIN
    using ToDos = wchar_t *(__cdecl *)(const char *);
    if (const auto toDos = wineFunction<ToDos>("wine_get_dos_file_name"); toDos && path.startsWith(QLatin1Char('/'))) {
        if (wchar_t *dos = toDos(path.toUtf8().constData())) {
            const QString converted = QString::fromWCharArray(dos);
            HeapFree(GetProcessHeap(), 0, dos);
            return converted;
        }
    }
#endif
    return path;
}

} // namespace

struct TestProcess::Bridge {
    QTcpServer server;
    QTcpSocket *link = nullptr;
    QByteArray nonce;
    BridgeFrames::Reader reader;
};

TestProcess::Route TestProcess::defaultRoute()
{
#ifdef Q_OS_WIN
    return Route::Bridge;
#else
    return Route::Pipes;
#endif
}

TestProcess::TestProcess(Route route) : m_route(route)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { takeOutput(m_process.readAllStandardOutput()); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { takeErrors(m_process.readAllStandardError()); });
    QObject::connect(&m_process, &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
        takeOutput(m_process.readAllStandardOutput());
        takeErrors(m_process.readAllStandardError());
        ended(code, status != QProcess::NormalExit);
    });
}

TestProcess::~TestProcess()
{
    if (running()) {
        kill();
        waitForFinished(3000);
    }
    if (m_bridge && m_bridge->link)
        m_bridge->link->disconnect();
    m_bridge.reset();
}

QString TestProcess::peerPath(const QString &path)
{
#ifdef Q_OS_WIN
    using ToUnix = char *(__cdecl *)(const wchar_t *);
    if (const auto toUnix = wineFunction<ToUnix>("wine_get_unix_file_name")) {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        if (char *unixPath = toUnix(native.c_str())) {
            const QString converted = QString::fromUtf8(unixPath);
            HeapFree(GetProcessHeap(), 0, unixPath);
            return converted;
        }
    }
#endif
    return path;
}

void TestProcess::forwardErrors()
{
    m_forwardErrors = true;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

bool TestProcess::start(const QString &program, const QStringList &arguments)
{
    if (m_route == Route::Bridge)
        return m_started = startBridged(program, arguments);
    m_process.start(program, arguments);
    m_started = m_process.waitForStarted(10000);
    if (!m_started)
        m_errorString = m_process.errorString();
    return m_started;
}

bool TestProcess::startBridged(const QString &program, const QStringList &arguments)
{
    m_bridge = std::make_unique<Bridge>();
    if (!m_bridge->server.listen(QHostAddress::LocalHost, 0)) {
        m_errorString = m_bridge->server.errorString();
        return false;
    }
    m_bridge->nonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QObject::connect(&m_bridge->server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_bridge->server.nextPendingConnection()) {
            if (m_bridge->link) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_bridge->link = socket;
            QObject::connect(socket, &QTcpSocket::readyRead, [this] { readBridge(); });
            QObject::connect(socket, &QTcpSocket::disconnected, [this] {
                if (!m_finished)
                    ended(-1, true);
            });
        }
    });
    // The bridge gives no handle: whether it runs shows only when it calls back.
    const QStringList bridgeArguments =
        QStringList{QString::number(m_bridge->server.serverPort()), QString::fromLatin1(m_bridge->nonce), program} + arguments;
    if (!QProcess::startDetached(bridgeProgram(), bridgeArguments)) {
        m_errorString = QStringLiteral("cannot start %1").arg(bridgeProgram());
        return false;
    }
    if (!TestSupport::runUntil([this] { return m_started; }, 10000)) {
        m_errorString = QStringLiteral("the process bridge did not call back");
        return false;
    }
    return true;
}

void TestProcess::readBridge()
{
    QTcpSocket *link = m_bridge->link;
    m_bridge->reader.append(link->readAll());
    while (const auto frame = m_bridge->reader.next()) {
        if (!m_started) {
            // The first frame names the bridge; a stranger on the port is cut off.
            if (frame->kind != 'h' || frame->payload != m_bridge->nonce) {
                link->abort();
                return;
            }
            m_started = true;
            continue;
        }
        switch (frame->kind) {
        case 'o': takeOutput(frame->payload); break;
        case 'e': takeErrors(frame->payload); break;
        case 'x': ended(frame->payload == "crashed" ? -1 : frame->payload.toInt(), frame->payload == "crashed"); break;
        case 's':
            m_errorString = QString::fromUtf8(frame->payload);
            ended(-1, true);
            break;
        default: break;
        }
    }
    if (m_bridge->reader.broken())
        link->abort();
}

void TestProcess::write(const QByteArray &bytes)
{
    if (m_route == Route::Pipes)
        m_process.write(bytes);
    else if (m_bridge && m_bridge->link)
        m_bridge->link->write(BridgeFrames::encode('i', bytes));
}

void TestProcess::closeWriteChannel()
{
    if (m_route == Route::Pipes)
        m_process.closeWriteChannel();
    else if (m_bridge && m_bridge->link)
        m_bridge->link->write(BridgeFrames::encode('c'));
}

void TestProcess::kill()
{
    if (m_route == Route::Pipes)
        m_process.kill();
    else if (m_bridge && m_bridge->link)
        m_bridge->link->write(BridgeFrames::encode('k'));
}

bool TestProcess::waitForFinished(int timeoutMs)
{
    if (m_route == Route::Pipes)
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    return TestSupport::runUntil([this] { return m_finished || !m_started; }, timeoutMs);
}

bool TestProcess::running() const
{
    if (m_route == Route::Pipes)
        return m_process.state() != QProcess::NotRunning;
    return m_started && !m_finished;
}

void TestProcess::takeOutput(const QByteArray &bytes)
{
    if (m_onOutput)
        m_onOutput(bytes);
    else
        m_output += bytes;
}

void TestProcess::takeErrors(const QByteArray &bytes)
{
    if (m_forwardErrors) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    } else {
        m_errors += bytes;
    }
}

void TestProcess::ended(int exitCode, bool crashed)
{
    m_finished = true;
    m_exitCode = exitCode;
    m_crashed = crashed;
}
