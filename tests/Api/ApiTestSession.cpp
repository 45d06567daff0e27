// The parts of the test support that need no fake service: the log capture and the signed-in user.
#include "ApiTestSupport.h"

#include "GlobalData.h"

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace ApiTest {

struct LogCapture::State {
    std::shared_ptr<spdlog::logger> previous;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
};

LogCapture::LogCapture() : m_state(std::make_unique<State>())
{
    m_state->previous = spdlog::default_logger();
    m_state->sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);
    m_state->sink->set_pattern("%l|%v");
    auto logger = std::make_shared<spdlog::logger>("capture", m_state->sink);
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture()
{
    spdlog::set_default_logger(m_state->previous);
}

std::vector<std::string> LogCapture::entries() const
{
    return m_state->sink->last_formatted();
}

std::string LogCapture::all() const
{
    std::string out;
    for (const auto &e : entries())
        out += e;
    return out;
}

int LogCapture::count(const std::string &fragment) const
{
    int n = 0;
    for (const auto &e : entries())
        if (e.find(fragment) != std::string::npos)
            ++n;
    return n;
}

void signIn(const QString &token)
{
    LirretClientLoginResultVo user;
    user.token = token;
    GlobalData::UserInfo = user;
}

void signOut()
{
    GlobalData::UserInfo.reset();
}

} // namespace ApiTest
