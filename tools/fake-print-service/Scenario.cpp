#include "Scenario.h"

#include "RequestChecks.h"

namespace {

using Json = nlohmann::json;

Answer makeAnswer(const Json &spec)
{
    Answer a;
    a.status = spec.value("status", 200);
    a.delayMs = spec.value("delayMs", 0);
    a.drop = spec.value("drop", false);
    a.contentType = spec.value("contentType", a.contentType);
    if (spec.contains("bodyBase64")) {
        a.body = RequestChecks::base64Decoded(spec.at("bodyBase64").get<std::string>());
        return a;
    }
    if (spec.contains("body")) {
        a.body = spec.at("body").get<std::string>();
        return a;
    }
    nlohmann::ordered_json envelope;
    const int code = spec.value("code", 0);
    envelope["code"] = code;
    envelope["ok"] = spec.value("ok", code == 0);
    envelope["msg"] = spec.value("msg", "");
    if (spec.contains("data"))
        envelope["data"] = spec.at("data");
    a.body = envelope.dump(-1, ' ', false);
    return a;
}

bool matches(const Json &when, const Json &body)
{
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
    const size_t index = m_calls[endpoint]++;
    const Json endpoints = m_scenario.value("endpoints", Json::object());
    if (!endpoints.contains(endpoint)) {
        Answer none;
        none.status = 404;
        none.body = R"({"code":404,"ok":false,"msg":"no answer scripted for this endpoint"})";
        return none;
    }
    const Json &spec = endpoints.at(endpoint);
    const Json calls = spec.value("calls", Json::array());
    if (index < calls.size())
        return makeAnswer(calls.at(index));
    for (const auto &rule : spec.value("rules", Json::array()))
        if (matches(rule.value("when", Json::object()), requestBody))
            return makeAnswer(rule);
    if (spec.contains("default"))
        return makeAnswer(spec.at("default"));
    if (!calls.empty())
        return makeAnswer(calls.back());
    Answer none;
    none.status = 404;
    none.body = R"({"code":404,"ok":false,"msg":"no answer scripted for this call"})";
    return none;
}
