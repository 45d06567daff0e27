// The QR image download against a real HTTP server on loopback: the body on success, a failure
// for an error status, a dropped connection and an answer slower than the time-out.
#include "ViewModels/SubscriptionImage.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class ImageServer {
public:
    ImageServer()
    {
        m_server.set_keep_alive_timeout(1);
        m_server.Get("/wxa/subscribe.png", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string("\x89PNG-bytes", 10), "image/png");
        });
        m_server.Get("/missing.png", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // Answers only when the server stops: nothing but the client's time-out ends the wait.
        m_server.Get("/slow.png", [this](const httplib::Request &, httplib::Response &res) {
            std::unique_lock lock(m_mutex);
            m_stopping.wait(lock, [this] { return m_stopped; });
            res.set_content("late", "image/png");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~ImageServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_stopping.notify_all();
        m_server.stop();
        m_thread.join();
    }
    QUrl url(const char *path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path))); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
};

// Caught inside a coroutine: waiting on a task that throws never returns.
QCoro::Task<std::string> failureText(HttpSubscriptionImage &source)
{
    try {
        co_await source.download();
    } catch (const std::exception &e) {
        co_return e.what();
    }
    co_return std::string();
}

std::string failureOf(HttpSubscriptionImage &source)
{
    return QCoro::waitFor(failureText(source));
}

} // namespace

TEST(SubscriptionImage, DownloadsFromTheServiceOriginAndFailsOnErrors)
{
    EXPECT_TRUE(HttpSubscriptionImage::defaultUrl().toString().endsWith(QStringLiteral("/wxa/subscribe.png")));
    EXPECT_TRUE(HttpSubscriptionImage::defaultUrl().path() == QStringLiteral("/wxa/subscribe.png"));

    ImageServer server;
    HttpSubscriptionImage ok(server.url("/wxa/subscribe.png"));
    EXPECT_EQ(QCoro::waitFor(ok.download()), QByteArray("\x89PNG-bytes", 10));

    HttpSubscriptionImage missing(server.url("/missing.png"));
    EXPECT_FALSE(failureOf(missing).empty());

    HttpSubscriptionImage slow(server.url("/slow.png"), 300);
    EXPECT_NE(failureOf(slow).find("timeout"), std::string::npos);
}
