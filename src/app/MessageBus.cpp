/*
 * Dispatches messages by their exact C++ type to handlers kept in one list per type, each list in
 * the order the handlers were added. Subscriptions are shared pointers, so a delivery can iterate
 * over a copy of a list while handlers subscribe or unsubscribe.
 */
#include "app/MessageBus.h"

#include <algorithm>

namespace app {

MessageBus& MessageBus::Default()
{
    static MessageBus bus;
    return bus;
}

MessageBus::SubscriptionId MessageBus::Add(std::type_index type, std::function<void(const void*)> handler)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    const SubscriptionId id = nextId_++;
    lists_[type].push_back(std::make_shared<Subscription>(Subscription{id, std::move(handler)}));
    return id;
}

void MessageBus::Unsubscribe(SubscriptionId id)
{
    for (auto& [type, list] : lists_) {
        auto it = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s->id == id; });
        if (it != list.end()) {
            (*it)->active = false;
            list.erase(it);
            return;
        }
    }
}

void MessageBus::Deliver(std::type_index type, const void* message)
{
    auto found = lists_.find(type);
    if (found == lists_.end())
        return;
    // A snapshot: subscribers added meanwhile wait for the next message; the flag tells
    // which of the snapshot were removed meanwhile.
    const List snapshot = found->second;
    // Handlers run synchronously; an exception from one leaves the loop and skips the rest.
    for (const auto& subscription : snapshot) {
        if (subscription->active)
            subscription->handler(message);
    }
}

int MessageBus::Count(std::type_index type) const
{
    auto found = lists_.find(type);
    return found == lists_.end() ? 0 : static_cast<int>(found->second.size());
}

} // namespace app
