#pragma once

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A feed host on the loopback interface: serves a folder under /client/app/tamsel/win and
// remembers every request it answered.
class FeedServer {
public:
    struct Request {
        std::string path;
        std::multimap<std::string, std::string> query;
        std::string userAgent;
    };

    explicit FeedServer(const std::filesystem::path &folder)
    {
        m_server.set_keep_alive_timeout(1);
        m_server.set_mount_point(FeedPath, folder.string());
        // Noted before the answer goes out, so a client that has its answer finds it listed.
        m_server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
            std::lock_guard lock(m_mutex);
            std::multimap<std::string, std::string> query(request.params.begin(), request.params.end());
            m_requests.push_back({request.path, query, request.get_header_value("User-Agent")});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop() before the accept loop runs would be missed and leave it running forever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer()
    {
        m_server.stop();
        m_thread.join();
    }

    std::string feedUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + FeedPath; }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    static constexpr const char *FeedPath = "/client/app/tamsel/win";

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
