#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ApiTest {

// The fake print service as a child process, started once per test process on a free loopback
// port; the API's origin is pointed at it before the first request.
class FakePrintService {
public:
    static FakePrintService &instance();

    // Replaces the scenario and forgets earlier calls and records.
    void setScenario(const nlohmann::json &scenario);
    // Every request received since the last scenario, in order.
    nlohmann::json requests();

    // A scenario with the same answer for every call of one endpoint.
    static nlohmann::json answering(const std::string &endpoint, const nlohmann::json &answer);
    // A scenario with one answer per call of one endpoint.
    static nlohmann::json calls(const std::string &endpoint, const nlohmann::json &answers);

private:
    FakePrintService();
    struct Process;
    std::unique_ptr<Process> m_process;
    QString m_origin;
};

// Captures what is written to the application log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Each entry as "<level>|<text>".
    std::vector<std::string> entries() const;
    std::string all() const;
    int count(const std::string &fragment) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Runs the task to its end on this thread's event loop.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Signs someone in for the operations that read the stored token.
void signIn(const QString &token);
void signOut();

} // namespace ApiTest
