#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

// The process-wide message bus that view models talk over, keyed by a contract text
// ("MenuClick", "MustLogin", "Toast", "PendingFile", "CancelJob", "CancelComputer").
// Delivery is synchronous, on the sending thread, to the listeners subscribed at that moment;
// a message nobody listens to is lost. Used from the UI thread only.
class MessageBus {
public:
    using Handler = std::function<void(const QVariant &payload)>;

    // Unsubscribes when destroyed; a view model keeps its subscriptions as members so they end
    // with it.
    class Subscription {
    public:
        Subscription() = default;
        // A moved-from subscription no longer listens; assigning over a live one ends it first.
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        ~Subscription();

    private:
        friend class MessageBus;
        Subscription(QString contract, quint64 id) : m_contract(std::move(contract)), m_id(id) {}
        QString m_contract;
        quint64 m_id = 0;
    };

    static MessageBus &instance();

    [[nodiscard]] Subscription subscribe(const QString &contract, Handler handler);
    void send(const QString &contract, const QVariant &payload = {});

private:
    void unsubscribe(const QString &contract, quint64 id);

    // Ordered by id, so listeners hear a message in the order they subscribed.
    std::map<QString, std::map<quint64, std::shared_ptr<Handler>>> m_handlers;
    quint64 m_nextId = 1;
};
