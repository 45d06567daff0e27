/*
 * Subscribes to the one shared MessageBus, sends messages and records which listeners heard them.
 * A subscription lasts as long as the object returned by subscribe(), so scopes, reset() and
 * assignment decide who listens. The bus outlives each test, so subscriptions must end before the
 * variables their lambdas capture.
 */
#include "MessageBus.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(MessageBus, DeliversToCurrentListenersInSubscriptionOrderAndDropsUnheardMessages)
{
    auto &bus = MessageBus::instance();
    // Sent before anyone listens; it must not be kept and handed to later subscribers.
    bus.send(QStringLiteral("Toast"), QStringLiteral("lost"));

    QStringList heard;
    {
        auto first = bus.subscribe(QStringLiteral("Toast"), [&](const QVariant &v) { heard << "1:" + v.toString(); });
        auto second = bus.subscribe(QStringLiteral("Toast"), [&](const QVariant &v) { heard << "2:" + v.toString(); });
        auto other = bus.subscribe(QStringLiteral("MenuClick"), [&](const QVariant &v) { heard << "m:" + v.toString(); });
        bus.send(QStringLiteral("Toast"), QStringLiteral("hi"));
    }
    bus.send(QStringLiteral("Toast"), QStringLiteral("after"));
    EXPECT_EQ(heard, (QStringList{"1:hi", "2:hi"}));
}

TEST(MessageBus, ListenerMayDestroyAnotherSubscriptionWhileAMessageIsDelivered)
{
    auto &bus = MessageBus::instance();
    std::optional<MessageBus::Subscription> victim;
    int victimCalls = 0;
    // Runs first because it subscribed first, and ends the later subscription in the middle of the
    // delivery. The victim must then be skipped.
    auto killer = bus.subscribe(QStringLiteral("MenuClick"), [&](const QVariant &) { victim.reset(); });
    victim = bus.subscribe(QStringLiteral("MenuClick"), [&](const QVariant &) { ++victimCalls; });
    bus.send(QStringLiteral("MenuClick"), QStringLiteral("Printers"));
    EXPECT_EQ(victimCalls, 0);
}

TEST(MessageBus, AMovedSubscriptionKeepsListeningAndAssigningOverOneEndsIt)
{
    auto &bus = MessageBus::instance();
    int first = 0, second = 0;
    std::vector<MessageBus::Subscription> kept;
    kept.push_back(bus.subscribe(QStringLiteral("Toast"), [&](const QVariant &) { ++first; }));
    kept.reserve(16); // moves the element again
    bus.send(QStringLiteral("Toast"));
    EXPECT_EQ(first, 1);

    // Assigning destroys the old subscription, so first stays at 1 while second counts the next
    // message.
    kept[0] = bus.subscribe(QStringLiteral("Toast"), [&](const QVariant &) { ++second; });
    bus.send(QStringLiteral("Toast"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    kept.clear();
    bus.send(QStringLiteral("Toast"));
    EXPECT_EQ(second, 1);
}
