#include "Platform.h"
#include "Spawn.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace Platform {
namespace {

class ChildProcess final : public ElevatedProcess {
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess() override
    {
        if (m_reaped)
            return;
        Posix::reapWhenEnded(m_pid);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    std::optional<int> waitForExit(std::chrono::milliseconds timeout) override
    {
        if (m_reaped)
            return m_exitCode;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid || (ended < 0 && errno != EINTR)) {
                m_reaped = true;
                // A child ended by a signal has no exit code of its own: counted as a failure.
                m_exitCode = ended == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_exitCode;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
    int m_exitCode = -1;
};

} // namespace

// pkexec asks for approval as the Windows shell's "runas" does. Unlike Windows, it tells a
// declined prompt only by its exit code (126), which the caller reads as the command's own.
// The program and the words of the argument text go to pkexec as its argument list; no shell
// ever reads them.
ElevatedStart startElevated(const std::string &program, const std::string &arguments)
{
    std::vector<std::string> command{"pkexec", program};
    for (std::string &word : commandLineWords(arguments))
        command.push_back(std::move(word));
    ElevatedStart start;
    const Posix::Spawned spawned = Posix::spawn(command);
    if (spawned.error != 0) {
        start.error = {spawned.error, std::strerror(spawned.error)};
        return start;
    }
    start.result = ElevatedStartResult::Started;
    start.process = std::make_shared<ChildProcess>(spawned.pid);
    return start;
}

} // namespace Platform
