/*
 * Turns a scripted JSON scenario into HTTP answers. load replaces the script and forgets the call
 * counters; answer bumps the endpoint's counter and picks an entry, which makeAnswer turns into a
 * status, body and delay. One mutex guards the script and the counters, because server threads can
 * call both methods at once.
 */
#include "Scenario.h"

#include "RequestChecks.h"

namespace {

using Json = nlohmann::json;

Answer makeAnswer(const Json &entry)
{
    Answer a;
    a.status = entry.value("status", 200);
    a.delayMs = entry.value("delayMs", 0);
    a.drop = entry.value("drop", false);
    a.contentType = entry.value("contentType", a.contentType);
    // bodyBase64 wins over body, and either one skips the envelope, so code, ok, msg and data are
    // then ignored.
    if (entry.contains("bodyBase64")) {
        a.body = RequestChecks::base64Decoded(entry.at("bodyBase64").get<std::string>());
        return a;
    }
    if (entry.contains("body")) {
        a.body = entry.at("body").get<std::string>();
        return a;
    }
    nlohmann::ordered_json envelope;
    const int code = entry.value("code", 0);
    envelope["code"] = code;
    envelope["ok"] = entry.value("ok", code == 0);
    envelope["msg"] = entry.value("msg", "");
    if (entry.contains("data"))
        envelope["data"] = entry.at("data");
    a.body = envelope.dump(-1, ' ', false);
    return a;
}

bool matches(const Json &when, const Json &body)
{
    // An empty when matches any JSON object but not a null body, such as that of a list request.
    if (!body.is_object())
        return false;
    for (const auto &[key, expected] : when.items())
        if (!body.contains(key) || body.at(key) != expected)
            return false;
    return true;
}

} // namespace

void Scenario::load(Json scenario)
{
    std::lock_guard lock(m_mutex);
    m_scenario = std::move(scenario);
    m_calls.clear();
}

Answer Scenario::answer(const std::string &endpoint, const Json &requestBody)
{
    std::lock_guard lock(m_mutex);
    // The first call has index 0. With two entries in calls, the third call has index 2 and moves
    // on to the rules.
    const size_t index = m_calls[endpoint]++;
    const Json endpoints = m_scenario.value("endpoints", Json::object());
    if (!endpoints.contains(endpoint)) {
        Answer none;
        none.status = 404;
        none.body = R"({"code":404,"ok":false,"msg":"no answer scripted for this endpoint"})";
        return none;
    }
    const Json &entry = endpoints.at(endpoint);
    const Json calls = entry.value("calls", Json::array());
    if (index < calls.size())
        return makeAnswer(calls.at(index));
    for (const auto &rule : entry.value("rules", Json::array()))
        if (matches(rule.value("when", Json::object()), requestBody))
            return makeAnswer(rule);
    if (entry.contains("default"))
        return makeAnswer(entry.at("default"));
    if (!calls.empty())
        return makeAnswer(calls.back());
    Answer none;
    none.status = 404;
    none.body = R"({"code":404,"ok":false,"msg":"no answer scripted for this call"})";
    return none;
}
