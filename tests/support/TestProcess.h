#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// A program that a test runs and talks to through its standard input and output: a test peer
// (the fake print host) or a reference tool (openssl).
//
// The peers are the build machine's programs. A Windows test under wine can start them, but
// they get none of its pipes and it gets no handle to them; there (Route::Bridge, the default
// on Windows) the program runs under tools/process-bridge, which carries its input, output and
// end over a loopback connection. Elsewhere the program is a plain child process.
class TestProcess {
public:
    enum class Route { Pipes, Bridge };
    static Route defaultRoute();

    explicit TestProcess(Route route = defaultRoute());
    ~TestProcess();
    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    // Standard output as it arrives; without a handler it is kept for readAllStandardOutput.
    void setOutputHandler(std::function<void(const QByteArray &)> handler) { m_onOutput = std::move(handler); }
    // Standard error goes straight to the test's own, instead of readAllStandardError.
    void forwardErrors();

    // False when the program could not be started (or the bridge did not call back in time).
    bool start(const QString &program, const QStringList &arguments);
    void write(const QByteArray &bytes);
    void closeWriteChannel();
    bool waitForFinished(int timeoutMs = 10000);
    void kill();

    bool running() const;
    int exitCode() const { return m_exitCode; }
    bool crashed() const { return m_crashed; }
    QByteArray readAllStandardOutput() { return std::exchange(m_output, {}); }
    QByteArray readAllStandardError() { return std::exchange(m_errors, {}); }
    QString errorString() const { return m_errorString; }

    // A path of this process's file system as the peer program sees it: under wine, the
    // peer is a program of the build machine and knows no drive letters.
    static QString peerPath(const QString &path);

private:
    struct Bridge;
    void takeOutput(const QByteArray &bytes);
    void takeErrors(const QByteArray &bytes);
    void ended(int exitCode, bool crashed);
    bool startBridged(const QString &program, const QStringList &arguments);
    void readBridge();

    Route m_route;
    QProcess m_process;
    std::unique_ptr<Bridge> m_bridge;
    std::function<void(const QByteArray &)> m_onOutput;
    bool m_forwardErrors = false;
    bool m_started = false;
    bool m_finished = false;
    int m_exitCode = -1;
    bool m_crashed = false;
    QByteArray m_output;
    QByteArray m_errors;
    QString m_errorString;
};
