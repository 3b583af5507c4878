#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace zendrell {

// Everyone told of one kind of event, in the order they came: a status line
// shown in the window and sent to the broker, say.
template<typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void operator()(const Args&... args) const
    {
        for (const Listener& l : listeners_)
            l(args...);
    }
    bool empty() const { return listeners_.empty(); }

private:
    std::vector<Listener> listeners_;
};

} // namespace zendrell
