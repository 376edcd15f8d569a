#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace quillfen::ui {

// An event source of a control or form. A dialog connects its handlers; the
// control raises the event. Arguments passed by reference let handlers answer
// (a commit result, a compare answer, a key code set to 0).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Connect(Handler handler) { handlers_.push_back(std::move(handler)); }
    bool Connected() const { return !handlers_.empty(); }

    void Raise(Args... args) const {
        // A handler may connect further handlers; they hear the next raise only.
        const auto handlers = handlers_;
        for (const auto& handler : handlers) handler(std::forward<Args>(args)...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace quillfen::ui
