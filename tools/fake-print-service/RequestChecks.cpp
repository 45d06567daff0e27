/*
 * Checks one received HTTP request against a table of expected endpoints and writes down what
 * arrived with the problems found. A caller looks the path up with find and hands the entry to
 * check, which tests the method, the headers and the authorization, then passes the body to the
 * JSON check or to the multipart check, whose first part goes through the same JSON check.
 * Problems are gathered in one array instead of stopping at the first, so a single record can name
 * several. No request data is kept between calls.
 */
#include "RequestChecks.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>

namespace RequestChecks {
namespace {

using Ordered = nlohmann::ordered_json;

// The key lists are compared in order, so reordering one changes what a client must send. The
// table is built on first use and not changed later, which lets find hand out pointers into it.
// List entries have no keys because their body must be empty.
const std::vector<Endpoint> &endpoints()
{
    static const std::vector<Endpoint> all = {
        {"/atenant/v2/client/login", "POST", Kind::SignIn,
         {"timestamp", "loginName", "password", "computerName", "os", "ip", "sign"}},
        {"/atenant/v2/client/login-choose", "POST", Kind::SignIn,
         {"timestamp", "loginName", "password", "computerName", "os", "ip", "company", "sign"}},
        {"/atenant/v2/client/login/scan", "POST", Kind::SignIn,
         {"timestamp", "code", "state", "os", "computerName", "ip", "sign"}},
        {"/atenant/v2/client/login/scan-choose", "POST", Kind::SignIn,
         {"timestamp", "token", "state", "os", "computerName", "ip", "company", "sign"}},
        {"/atenant/client/jobs", "GET", Kind::List, {}},
        {"/atenant/client/devices", "GET", Kind::List, {}},
        {"/atenant/client/jobs/cancel", "POST", Kind::Change, {"timestamp", "id", "sign"}},
        {"/atenant/client/devices/cancel", "POST", Kind::Change, {"timestamp", "id", "computerName", "sign"}},
        {"/atenant/client/profile", "POST", Kind::Change, {"timestamp", "printMode", "computerName", "sign"}},
        {"/atenant/feedback/pc/add", "POST", Kind::Feedback,
         {"timestamp", "category", "notes", "ipAddress", "osInfo", "computerName", "sign"}},
    };
    return all;
}

std::string lower(std::string s)
{
    // tolower is undefined for most negative values, which a plain char can hold for bytes above
    // 0x7f, hence the cast.
    for (auto &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const auto &item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

void checkTimestampAndSign(const std::string &timestamp, const std::string &sign, const Signer &signer,
                           Ordered &problems)
{
    const bool digits = !timestamp.empty() && timestamp.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        problems.push_back("timestamp is not decimal digits: " + timestamp);
        return;
    }
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    // Allows 600 seconds either way: at 1700000000, anything from 1699999400 to 1700000600 passes.
    if (std::llabs(now - std::stoll(timestamp)) > 600)
        problems.push_back("timestamp is not the current Unix time in seconds: " + timestamp);
    if (sign != signer.sign(timestamp))
        problems.push_back("sign does not match the timestamp");
}

// Parses the text twice: ordered_json keeps the keys as sent, for the order check, while bodyJson
// is the plain type that the scenario matches on. When the text is not a JSON object, bodyJson
// stays as the caller passed it.
void checkJsonBody(const std::string &text, const std::vector<std::string> &keys, const Signer &signer,
                   Ordered &problems, nlohmann::json &bodyJson)
{
    Ordered body;
    try {
        body = Ordered::parse(text);
    } catch (const std::exception &) {
        problems.push_back("body is not JSON");
        return;
    }
    if (!body.is_object()) {
        problems.push_back("body is not a JSON object");
        return;
    }
    bodyJson = nlohmann::json::parse(text);
    std::vector<std::string> got;
    for (const auto &[key, value] : body.items())
        got.push_back(key);
    if (got != keys)
        problems.push_back("keys are [" + joined(got) + "], expected [" + joined(keys) + "]");
    if (body.dump(-1, ' ', false) != text)
        problems.push_back("body is not compact JSON with raw UTF-8");
    for (const auto &[key, value] : body.items()) {
        const bool number = key == "id" || key == "printMode";
        if (number ? !value.is_number_integer() : !(value.is_string() || value.is_null()))
            problems.push_back("\"" + key + "\" has the wrong JSON type");
    }
    const auto textOf = [&](const char *key) {
        return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
    };
    checkTimestampAndSign(textOf("timestamp"), textOf("sign"), signer, problems);
}

std::string percentDecoded(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs two characters after the percent sign; a cut-off escape at the end is copied as it
        // stands. a%20b becomes "a b", and a plus sign stays a plus sign.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::string base64Decoded(const std::string &s)
{
    std::string out((s.size() / 4 + 1) * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(s.data()), int(s.size()));
    if (n < 0)
        return {};
    // The decoder counts padding as zero bytes, which must be cut off: TWE= yields n = 3, less one
    // for the equals sign, leaving the two bytes Ma.
    out.resize(size_t(n) - (s.size() >= 1 && s.back() == '=' ? 1 : 0) - (s.size() >= 2 && s[s.size() - 2] == '=' ? 1 : 0));
    return out;
}

namespace {

// A parameter of a Content-Disposition value, unquoted; "" when missing.
std::string parameter(const std::string &disposition, const std::string &name)
{
    // The leading separator keeps a search for name from matching inside filename, and the equals
    // sign keeps filename apart from filename*.
    const std::string needle = "; " + name + "=";
    const size_t at = disposition.find(needle);
    if (at == std::string::npos)
        return {};
    size_t pos = at + needle.size();
    if (pos < disposition.size() && disposition[pos] == '"') {
        std::string out;
        for (++pos; pos < disposition.size() && disposition[pos] != '"'; ++pos) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (disposition[pos] == '\\' && pos + 1 < disposition.size())
                ++pos;
            out += disposition[pos];
        }
        return out;
    }
    return disposition.substr(pos, disposition.find(';', pos) - pos);
}

// Splits the raw multipart body by hand, records the headers, names, size and hash of the parts,
// and then judges them: the first must be the JSON part, the rest pictures.
void checkFeedbackForm(const Endpoint &endpoint, const Received &request, const Signer &signer,
                       Ordered &record, Ordered &problems, nlohmann::json &bodyJson)
{
    const std::string contentType = request.header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=\"";
    if (contentType.rfind(prefix, 0) != 0 || contentType.back() != '"') {
        problems.push_back("content type is not multipart/form-data with a quoted boundary: " + contentType);
        return;
    }
    const std::string boundary = contentType.substr(prefix.size(), contentType.size() - prefix.size() - 1);
    // The length test comes first so that the four indexes exist. A bad shape is reported, but
    // parsing goes on with the boundary as given.
    if (boundary.size() != 36 || boundary[8] != '-' || boundary[13] != '-' || boundary[18] != '-' || boundary[23] != '-')
        problems.push_back("boundary is not a GUID: " + boundary);
    record["boundary"] = boundary;

    const std::string delimiter = "--" + boundary;
    const std::string &body = request.body;
    Ordered parts = Ordered::array();
    size_t pos = body.rfind(delimiter, 0) == 0 ? 0 : std::string::npos;
    // At the top of the loop pos stands on a delimiter; two dashes right after it mark the end of
    // the form.
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0)
            break;
        const size_t headersEnd = body.find("\r\n\r\n", pos);
        // The CRLF before a delimiter belongs to the delimiter, not to the content. A missing
        // header end passes npos on, so one test covers both failures.
        const size_t next = headersEnd == std::string::npos ? headersEnd : body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string::npos) {
            problems.push_back("multipart body is malformed");
            break;
        }
        Ordered part;
        part["headers"] = Ordered::array();
        std::string disposition, partType;
        const std::string headerText = body.substr(pos + 2, headersEnd - pos - 2);
        for (size_t at = 0; at < headerText.size();) {
            size_t end = headerText.find("\r\n", at);
            if (end == std::string::npos)
                end = headerText.size();
            const std::string line = headerText.substr(at, end - at);
            const size_t colon = line.find(':');
            const std::string name = line.substr(0, colon);
            const std::string value = colon == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', colon + 1));
            part["headers"].push_back({name, value});
            if (lower(name) == "content-disposition")
                disposition = value;
            if (lower(name) == "content-type")
                partType = value;
            at = end + 2;
        }
        const std::string content = body.substr(headersEnd + 4, next - headersEnd - 4);
        part["name"] = parameter(disposition, "name");
        part["disposition"] = disposition;
        std::string plain = parameter(disposition, "filename");
        // Undoes a MIME encoded word, with ten characters of prefix and two of suffix.
        // =?utf-8?B?TWE=?= has 16 characters, so the middle four, TWE=, decode to Ma.
        if (plain.rfind("=?utf-8?B?", 0) == 0 && plain.size() > 12)
            plain = base64Decoded(plain.substr(10, plain.size() - 12));
        part["fileName"] = plain;
        const std::string star = parameter(disposition, "filename*");
        part["fileNameStar"] = star.rfind("utf-8''", 0) == 0 ? percentDecoded(star.substr(7)) : star;
        part["contentType"] = partType;
        part["size"] = content.size();
        part["sha256"] = sha256Hex(content);
        // Larger parts are recorded by size and hash alone. The JSON check of the first part reads
        // this field.
        if (content.size() <= 65536)
            part["text"] = content;
        parts.push_back(part);
        pos = next + 2;
    }
    if (parts.empty() || parts[0]["name"] != "data") {
        problems.push_back("the first part is not \"data\"");
    } else {
        if (parts[0]["contentType"] != "application/json; charset=utf-8")
            problems.push_back("part \"data\" has the content type " + parts[0]["contentType"].get<std::string>());
        checkJsonBody(parts[0].value("text", ""), endpoint.keys, signer, problems, bodyJson);
    }
    // Both file names are compared after decoding, so the two encodings must name the same file. A
    // form without files passes.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i]["name"] != "files" || parts[i]["contentType"] != "image/jpeg" || parts[i]["fileName"] == ""
            || parts[i]["fileName"] != parts[i]["fileNameStar"])
            problems.push_back("part " + std::to_string(i) + " is not a \"files\" part with both file names");
    }
    record["parts"] = parts;
}

} // namespace

// The match is exact, so a trailing slash makes a path unknown and gives null.
const Endpoint *find(const std::string &path)
{
    for (const auto &endpoint : endpoints())
        if (endpoint.path == path)
            return &endpoint;
    return nullptr;
}

std::string sha256Hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string Signer::sign(const std::string &timestamp) const
{
    // The order of the three strings is part of the signature; a client that joins them
    // differently gets another hash.
    return sha256Hex(identifier + timestamp + key);
}

std::string Received::header(const std::string &name) const
{
    for (const auto &[n, v] : headers)
        if (lower(n) == lower(name))
            return v;
    return {};
}

Ordered check(const Endpoint &endpoint, const Received &request, const Signer &signer, nlohmann::json &bodyJson)
{
    Ordered record;
    Ordered problems = Ordered::array();
    record["method"] = request.method;
    record["path"] = request.path;
    record["headers"] = Ordered::array();
    for (const auto &[name, value] : request.headers)
        record["headers"].push_back({name, value});

    if (request.method != endpoint.method)
        problems.push_back("method is " + request.method + ", expected " + endpoint.method);
    if (request.header("User-Agent") != "tamsel/1.0")
        problems.push_back("User-Agent is not tamsel/1.0");
    if (request.header("Accept") != "application/json")
        problems.push_back("Accept is not application/json");

    const std::string authorization = request.header("Authorization");
    // httplib trims the value, so the bearer of an empty token arrives as "Bearer".
    const bool bearer = authorization == "Bearer" || authorization.rfind("Bearer ", 0) == 0;
    // Sign-in must come without the header, the other kinds must come with a bearer.
    if (endpoint.kind == Kind::SignIn ? !authorization.empty() : !bearer)
        problems.push_back(endpoint.kind == Kind::SignIn ? "a sign-in request carries Authorization"
                                                         : "Authorization is not a bearer token");
    const bool signHeaders = !request.header("X-Request-Sign").empty() || !request.header("X-Request-Timestamp").empty();
    // A list request has no body to carry the signature, so it is read from headers; elsewhere
    // these headers are a problem because the body holds it.
    if (endpoint.kind == Kind::List) {
        if (!request.body.empty())
            problems.push_back("a list request has a body");
        checkTimestampAndSign(request.header("X-Request-Timestamp"), request.header("X-Request-Sign"), signer, problems);
    } else if (signHeaders) {
        problems.push_back("a POST request carries signature headers");
    }

    if (endpoint.kind == Kind::SignIn || endpoint.kind == Kind::Change) {
        if (request.header("Content-Type") != "application/json; charset=utf-8")
            problems.push_back("content type is " + request.header("Content-Type"));
        record["body"] = request.body;
        checkJsonBody(request.body, endpoint.keys, signer, problems, bodyJson);
    } else if (endpoint.kind == Kind::Feedback) {
        record["bodySize"] = request.body.size();
        checkFeedbackForm(endpoint, request, signer, record, problems, bodyJson);
    }
    // Added last, once the body checks have run; an empty array means the request passed, and that
    // is what the service tests.
    record["problems"] = problems;
    return record;
}

} // namespace RequestChecks
