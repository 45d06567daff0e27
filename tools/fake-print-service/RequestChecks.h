#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

// What the client must send to each endpoint, and the checks of one received request against
// it: method, the client-wide headers, authorization, JSON key order, compact raw UTF-8,
// number types, timestamp and signature, and the feedback form's parts.
namespace RequestChecks {

enum class Kind { SignIn, List, Change, Feedback };

struct Endpoint {
    std::string path; // after "/app-api"
    std::string method;
    Kind kind;
    std::vector<std::string> keys; // of the JSON body (of the part "data" for the feedback form)
};

const Endpoint *find(const std::string &path);

struct Signer {
    std::string identifier;
    std::string key;
    std::string sign(const std::string &timestamp) const;
};

struct Received {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string &name) const; // first match ignoring case, or ""
};

// The record of one request as tests read it back: what arrived, and every problem found.
// `bodyJson` receives the decoded JSON body (or the feedback form's "data" part) for the
// scenario's rules.
nlohmann::ordered_json check(const Endpoint &endpoint, const Received &request, const Signer &signer,
                             nlohmann::json &bodyJson);

std::string sha256Hex(const std::string &bytes);
std::string base64Decoded(const std::string &text);

} // namespace RequestChecks
