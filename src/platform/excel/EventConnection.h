#pragma once

#include <functional>
#include <utility>

namespace quillfen::excel {

// A subscription to a host event; the handler is detached when this object
// is destroyed or reset. Safe to outlive the event's source.
class EventConnection {
public:
    EventConnection() = default;
    explicit EventConnection(std::function<void()> detach) : detach_(std::move(detach)) {}
    EventConnection(EventConnection&& other) noexcept : detach_(std::exchange(other.detach_, nullptr)) {}
    EventConnection& operator=(EventConnection&& other) noexcept {
        if (this != &other) {
            Reset();
            detach_ = std::exchange(other.detach_, nullptr);
        }
        return *this;
    }
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection() { Reset(); }

    void Reset() {
        if (auto d = std::exchange(detach_, nullptr)) d();
    }
    bool Connected() const { return static_cast<bool>(detach_); }

private:
    std::function<void()> detach_;
};

}  // namespace quillfen::excel
