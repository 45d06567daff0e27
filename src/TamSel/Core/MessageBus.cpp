/*
 * Keeps handlers per contract and calls them in turn when a message is sent. subscribe returns a
 * Subscription that owns the registration, and its end removes the handler. An id of 0 marks a
 * Subscription that owns nothing, which is why ids start at 1.
 */
#include "MessageBus.h"

#include <utility>
#include <vector>

MessageBus::Subscription::Subscription(Subscription &&other) noexcept
    : m_contract(std::move(other.m_contract)), m_id(std::exchange(other.m_id, 0))
{
}

MessageBus::Subscription &MessageBus::Subscription::operator=(Subscription &&other) noexcept
{
    // Assigning an object to itself must change nothing; without this test it would end its own
    // registration.
    if (this != &other) {
        if (m_id != 0)
            MessageBus::instance().unsubscribe(m_contract, m_id);
        m_contract = std::move(other.m_contract);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

MessageBus::Subscription::~Subscription()
{
    if (m_id != 0)
        MessageBus::instance().unsubscribe(m_contract, m_id);
}

MessageBus &MessageBus::instance()
{
    static MessageBus bus;
    return bus;
}

MessageBus::Subscription MessageBus::subscribe(const QString &contract, Handler handler)
{
    const quint64 id = m_nextId++;
    // The map holds the only lasting shared pointer, so erasing the entry makes the weak pointers
    // in a running send expire.
    m_handlers[contract].emplace(id, std::make_shared<Handler>(std::move(handler)));
    return Subscription(contract, id);
}

void MessageBus::send(const QString &contract, const QVariant &payload)
{
    const auto found = m_handlers.find(contract);
    if (found == m_handlers.end())
        return;
    // A handler may subscribe or unsubscribe (navigation destroys the page that listens), so
    // deliver to a snapshot of the listeners subscribed when the message was sent, skipping
    // any that left meanwhile.
    std::vector<std::pair<quint64, std::weak_ptr<Handler>>> snapshot;
    for (const auto &[id, handler] : found->second)
        snapshot.emplace_back(id, handler);
    for (const auto &[id, weak] : snapshot) {
        // The lock keeps the handler alive during its call, even if it unsubscribes itself. If
        // listener 1 ends listener 2, the lock for 2 fails and 3 still hears the message.
        if (auto handler = weak.lock())
            (*handler)(payload);
    }
}

void MessageBus::unsubscribe(const QString &contract, quint64 id)
{
    const auto found = m_handlers.find(contract);
    if (found == m_handlers.end())
        return;
    found->second.erase(id);
    if (found->second.empty())
        m_handlers.erase(found);
}
