// fake-print-service: the print service's ten client endpoints on loopback.
//
//   fake-print-service [--port N] [--scenario FILE] [--record FILE]
//                      [--sign-identifier TEXT] [--sign-key TEXT]
//
// Port 0 (the default) picks a free port; the first line on standard output names the origin.
// The signing identifier and key default to the build's own settings. Control endpoints for
// tests: POST /__scenario (replace the scenario, forget calls and records), GET /__requests
// (what was received, as a JSON array).
#include "RequestChecks.h"
#include "Scenario.h"

#include "BuildSettings.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

constexpr const char *ApiPrefix = "/app-api";
// httplib reads a multipart body through its own parser; the checks want the raw bytes.
constexpr const char *OriginalContentType = "X-Fake-Original-Content-Type";

struct Options {
    int port = 0;
    std::string scenario = FAKE_DEFAULT_SCENARIO;
    std::string record;
    std::string identifier = BuildSettings::SignIdentifier;
    std::string key = BuildSettings::SignKey;
};

// Takes arguments strictly in pairs of name and value. A name at the end without a value, or an
// unknown one, returns false, and main then prints the usage and exits with 2.
bool parseOptions(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (arg == "--port")
            o.port = std::stoi(value);
        else if (arg == "--scenario")
            o.scenario = value;
        else if (arg == "--record")
            o.record = value;
        else if (arg == "--sign-identifier")
            o.identifier = value;
        else if (arg == "--sign-key")
            o.key = value;
        else
            return false;
    }
    return true;
}

Json readScenario(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the scenario " + path);
    return Json::parse(in);
}

// Keeps what arrived, in memory and optionally in a file. Handlers run on several server threads,
// so add, clear and all take the lock.
class Recorder {
public:
    explicit Recorder(std::string path) : m_path(std::move(path)) {}

    void add(Ordered record)
    {
        std::lock_guard lock(m_mutex);
        // The size before insertion is the position, so the first record is 0 and numbering
        // restarts after clear.
        record["index"] = m_records.size();
        if (!m_path.empty()) {
            // The file is opened for appending per record and closed at once, so the line can be
            // read while the service runs; clear leaves the file alone.
            std::ofstream out(m_path, std::ios::app);
            // A request may contain bytes that are not UTF-8; the default error handler would
            // throw on them, so they are replaced.
            out << record.dump(-1, ' ', false, Ordered::error_handler_t::replace) << '\n';
        }
        m_records.push_back(std::move(record));
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }
    std::string all()
    {
        std::lock_guard lock(m_mutex);
        Ordered list = Ordered::array();
        for (const auto &r : m_records)
            list.push_back(r);
        return list.dump(-1, ' ', false, Ordered::error_handler_t::replace);
    }

private:
    std::mutex m_mutex;
    std::string m_path;
    std::vector<Ordered> m_records;
};

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: fake-print-service [--port N] [--scenario FILE] [--record FILE] "
                     "[--sign-identifier TEXT] [--sign-key TEXT]\n";
        return 2;
    }
    Scenario scenario;
    try {
        scenario.load(readScenario(options.scenario));
    } catch (const std::exception &e) {
        std::cerr << "fake-print-service: " << e.what() << '\n';
        return 1;
    }
    const RequestChecks::Signer signer{options.identifier, options.key};
    Recorder recorder(options.record);

    httplib::Server server;
    // Longer than any wait between attempts, as real servers keep idle connections: a kept
    // connection that closes during the wait would take the next changing attempt with it.
    // Each kept connection holds a worker, so there are enough for the clients of a whole run.
    server.set_keep_alive_timeout(5);
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_tcp_nodelay(true); // headers and body go out in separate writes
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("multipart/", 0) == 0) {
            auto &headers = const_cast<httplib::Request &>(req).headers;
            headers.erase("Content-Type");
            headers.emplace("Content-Type", "application/octet-stream");
            headers.emplace(OriginalContentType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post("/__scenario", [&](const httplib::Request &req, httplib::Response &res) {
        try {
            scenario.load(Json::parse(req.body));
            recorder.clear();
            res.set_content(R"({"ok":true})", "application/json");
        } catch (const std::exception &e) {
            res.status = 400;
            res.set_content(e.what(), "text/plain");
        }
    });
    server.Get("/__requests", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(recorder.all(), "application/json; charset=utf-8");
    });

    const auto serve = [&](const httplib::Request &req, httplib::Response &res) {
        RequestChecks::Received received{req.method, req.path, {}, req.body};
        for (const auto &[name, value] : req.headers) {
            if (name == OriginalContentType)
                continue;
            received.headers.emplace_back(name, name == "Content-Type" && req.has_header(OriginalContentType)
                                                    ? req.get_header_value(OriginalContentType)
                                                    : value);
        }
        const std::string prefix = ApiPrefix;
        const std::string endpointPath = req.path.rfind(prefix, 0) == 0 ? req.path.substr(prefix.size()) : "";
        const RequestChecks::Endpoint *endpoint = RequestChecks::find(endpointPath);
        if (!endpoint) {
            Ordered record{{"method", req.method}, {"path", req.path}, {"problems", {"unknown endpoint"}}};
            recorder.add(record);
            res.status = 404;
            res.set_content(R"({"code":404,"ok":false,"msg":"unknown endpoint"})", "application/json");
            return;
        }
        Json bodyJson;
        Ordered record = RequestChecks::check(*endpoint, received, signer, bodyJson);
        const bool rejected = !record["problems"].empty();
        recorder.add(record);
        if (rejected) {
            Ordered envelope{{"code", 400}, {"ok", false}, {"msg", record["problems"].dump()}};
            res.status = 400;
            res.set_content(envelope.dump(), "application/json; charset=utf-8");
            return;
        }
        const Answer answer = scenario.answer(endpointPath, bodyJson);
        if (answer.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        res.status = answer.status;
        if (answer.drop) {
            // Headers go out, then the provider gives up and httplib closes the connection.
            res.set_content_provider(answer.body.size() + 1024, answer.contentType,
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        res.set_content(answer.body, answer.contentType);
    };
    server.Get(R"(/app-api/.*)", serve);
    server.Post(R"(/app-api/.*)", serve);

    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                        : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "fake-print-service: cannot listen on 127.0.0.1:" << options.port << '\n';
        return 1;
    }
    std::cout << "fake-print-service listening on http://127.0.0.1:" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
