#pragma once

#include "TestProcess.h"
#include "TestSupport.h"

#include <QStringList>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// The fake print host as a real process on loopback, steered through its standard input.
class FakeHostProcess {
public:
    explicit FakeHostProcess(QStringList arguments = {})
    {
        m_process.setOutputHandler([this](const QByteArray &bytes) {
            m_pending += bytes;
            qsizetype end;
            while ((end = m_pending.indexOf('\n')) >= 0) {
                m_lines << QString::fromUtf8(m_pending.left(end));
                m_pending.remove(0, end + 1);
            }
        });
        m_process.forwardErrors();
        m_process.start(QStringLiteral(FAKE_PRINT_HOST_PATH), QStringList{"--port", "0"} + arguments);
        const QString listening = waitFor("LISTENING ");
        m_port = quint16(listening.section(' ', 1, 1).toUInt());
    }

    ~FakeHostProcess() { kill(); }

    // A file of the test as the host names it (the host may see the file system differently).
    static QString file(const QString &path) { return TestProcess::peerPath(path); }

    quint16 port() const { return m_port; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    void command(const QString &line) { m_process.write((line + '\n').toUtf8()); }

    // The first line not yet taken that starts with `prefix`; empty after the time-out.
    QString waitFor(const QString &prefix, int timeoutMs = 10000)
    {
        QString found;
        TestSupport::runUntil(
            [&] {
                for (qsizetype i = m_taken; i < m_lines.size(); ++i) {
                    if (m_lines[i].startsWith(prefix)) {
                        found = m_lines[i];
                        // Lines skipped on the way to the match count as taken too. After "A", "B"
                        // and waitFor("B"), a waitFor("A") finds nothing. A wait that times out
                        // takes no line.
                        m_taken = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : m_lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // Waits until `n` lines start with `prefix` (the host's output arrives after its bytes do).
    int countAtLeast(const QString &prefix, int n, int timeoutMs = 10000)
    {
        TestSupport::runUntil([&] { return count(prefix) >= n; }, timeoutMs);
        return count(prefix);
    }

    const QStringList &lines() const { return m_lines; }
    void kill()
    {
        if (m_process.running()) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    TestProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    qsizetype m_taken = 0;
    quint16 m_port = 0;
};
