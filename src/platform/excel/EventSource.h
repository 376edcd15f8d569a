#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/excel/EventConnection.h"

namespace quillfen::excel {

// The handlers of one host event. Raising calls them synchronously in the
// order they connected; a handler may raise the event again (re-entry) or
// connect and detach handlers while it runs.
template <class... Args>
class EventSource {
public:
    using Handler = std::function<void(Args...)>;

    EventConnection Connect(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{std::move(handler), true});
        slots_->push_back(slot);
        std::weak_ptr<std::vector<std::shared_ptr<Slot>>> list = slots_;
        std::weak_ptr<Slot> weak = slot;
        return EventConnection([list, weak] {
            auto s = weak.lock();
            if (!s) return;
            s->live = false;
            if (auto l = list.lock()) std::erase(*l, s);
        });
    }

    void Raise(Args... args) {
        auto snapshot = *slots_;
        for (auto& slot : snapshot)
            if (slot->live) slot->handler(args...);
    }

    bool HasHandlers() const { return !slots_->empty(); }

private:
    struct Slot {
        Handler handler;
        bool live;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Slot>>> slots_ =
        std::make_shared<std::vector<std::shared_ptr<Slot>>>();
};

}  // namespace quillfen::excel
