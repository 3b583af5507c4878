#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zendrell {

namespace detail {
struct WatcherList;
}

// One watcher's place in a list of watchers: when it ends (destroyed, reset
// or ended), the watcher is removed and never runs again, so that it cannot
// outlive what it captured. It may outlive the list itself.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { end(); }

    void end();

private:
    friend class Watchers;
    Subscription(std::weak_ptr<detail::WatcherList> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}

    std::weak_ptr<detail::WatcherList> list_;
    std::uint64_t id_ = 0;
};

// The watchers of one thing (a field, the calendar's state), run in the order
// they came at each notify(). A watcher may subscribe or end others while it
// runs: one added then runs from the next notify(), one ended does not run.
class Watchers {
public:
    using Handler = std::function<void()>;

    Watchers();
    Watchers(const Watchers&) = delete;
    Watchers& operator=(const Watchers&) = delete;
    ~Watchers();

    // For the owner's own parts, which live as long as the watched thing.
    void add(Handler w);
    // For anything that may end first (a widget): the watcher runs until the
    // subscription ends.
    Subscription subscribe(Handler w);

    void notify() const;

private:
    std::shared_ptr<detail::WatcherList> list_;
};

} // namespace zendrell
