#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace app {

// The application's message bus: typed messages sent synchronously on the main thread.
//
// - Subscribers of a message's exact type are called in the order they subscribed.
// - A send made by a subscriber is delivered whole before the outer delivery goes on.
// - A subscriber added during a delivery is not called for that message; one removed
//   during a delivery is not called from then on.
// - An exception raised by a subscriber ends the delivery and passes to the sender.
class MessageBus {
public:
    using SubscriptionId = int;

    // The bus the whole program uses.
    static MessageBus& Default();

    template <class M>
    SubscriptionId Subscribe(std::function<void(const M&)> handler)
    {
        return Add(std::type_index(typeid(M)),
                   [h = std::move(handler)](const void* message) { h(*static_cast<const M*>(message)); });
    }

    // Removing an id that is not subscribed (or was removed before) does nothing.
    void Unsubscribe(SubscriptionId id);

    template <class M>
    void Send(const M& message)
    {
        Deliver(std::type_index(typeid(M)), &message);
    }

    // Number of live subscriptions to a message type.
    template <class M>
    int SubscriberCount() const
    {
        return Count(std::type_index(typeid(M)));
    }

private:
    struct Subscription {
        SubscriptionId id;
        std::function<void(const void*)> handler;
        bool active = true;
    };
    using List = std::vector<std::shared_ptr<Subscription>>;

    SubscriptionId Add(std::type_index type, std::function<void(const void*)> handler);
    void Deliver(std::type_index type, const void* message);
    int Count(std::type_index type) const;

    std::unordered_map<std::type_index, List> lists_;
    SubscriptionId nextId_ = 1;
};

} // namespace app
