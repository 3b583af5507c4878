#include "watchers.h"

#include <utility>

namespace zendrell {

namespace detail {

struct WatcherList {
    struct Entry {
        std::uint64_t id; // 0: for the list's lifetime
        std::function<void()> handler;
        // False once ended while the watchers ran; the handler (perhaps the
        // one running) is destroyed only after the run.
        bool live = true;
    };
    std::vector<Entry> entries;
    // Added while the watchers run: they join once the outermost run ends,
    // so that the entries never move under a running watcher.
    std::vector<Entry> joining;
    std::uint64_t nextId = 1;
    int running = 0;
    bool ended = false; // some entries were ended while the watchers ran

    void remove(std::uint64_t id)
    {
        for (auto* list : {&entries, &joining}) {
            for (Entry& e : *list) {
                if (e.id == id) {
                    if (running > 0) {
                        e.live = false;
                        ended = true;
                    } else {
                        list->erase(list->begin() + (&e - list->data()));
                    }
                    return;
                }
            }
        }
    }

    void settle()
    {
        if (ended) {
            std::erase_if(entries, [](const Entry& e) { return !e.live; });
            std::erase_if(joining, [](const Entry& e) { return !e.live; });
            ended = false;
        }
        for (Entry& e : joining)
            entries.push_back(std::move(e));
        joining.clear();
    }
};

} // namespace detail

Subscription::Subscription(Subscription&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        end();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::end()
{
    if (const auto list = list_.lock(); list && id_ != 0)
        list->remove(id_);
    list_.reset();
    id_ = 0;
}

Watchers::Watchers() : list_(std::make_shared<detail::WatcherList>()) {}

Watchers::~Watchers() = default;

void Watchers::add(Handler w)
{
    auto& target = list_->running > 0 ? list_->joining : list_->entries;
    target.push_back({0, std::move(w), true});
}

Subscription Watchers::subscribe(Handler w)
{
    const std::uint64_t id = list_->nextId++;
    auto& target = list_->running > 0 ? list_->joining : list_->entries;
    target.push_back({id, std::move(w), true});
    return Subscription(list_, id);
}

void Watchers::notify() const
{
    detail::WatcherList& list = *list_;
    if (list.entries.empty())
        return;
    // Kept alive while the watchers run: one of them may end the watched thing.
    const std::shared_ptr<detail::WatcherList> keep = list_;
    ++list.running;
    const std::size_t count = list.entries.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (list.entries[k].live)
            list.entries[k].handler();
    }
    if (--list.running == 0)
        list.settle();
}

} // namespace zendrell
