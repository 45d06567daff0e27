#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

// What the fake answers: per endpoint (the path after "/app-api"), a list of answers by call
// index ("calls"), then rules matched against the JSON body's fields ("rules": [{"when": {...},
// ...answer}]), then a "default" answer; past the end of "calls" with neither, the last call
// repeats. An answer: "status" (200), "code" (0), "ok" (code == 0), "msg" (""), "data" (left
// out when absent), or "body" (raw text instead of an envelope; "bodyBase64" for bytes that are no UTF-8) with "contentType"; "delayMs"
// before answering; "drop": send the headers, then close the connection.
struct Answer {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    int delayMs = 0;
    bool drop = false;
};

class Scenario {
public:
    void load(nlohmann::json scenario);
    // Counts the call and picks its answer.
    Answer answer(const std::string &endpoint, const nlohmann::json &requestBody);

private:
    std::mutex m_mutex;
    nlohmann::json m_scenario = nlohmann::json::object();
    std::map<std::string, size_t> m_calls;
};
