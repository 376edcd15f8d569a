#include "standin/shapes/ShapeOrder.h"

#include <algorithm>

#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

void ShapeOrder::Place(StandinShape& shape, size_t slot) {
    shape.zIndex_ = slot;
    ++moves_;
}

void ShapeOrder::Renumber(size_t fromSlot, size_t toSlot) {
    for (size_t s = fromSlot; s < toSlot; ++s) Place(*slots_[s], s);
}

size_t ShapeOrder::IndexOf(const StandinShape& shape) const {
    // The slot the shape keeps is checked: a shape that left the sheet's
    // top level (grouped, deleted) may keep an old one.
    const size_t slot = shape.zIndex_;
    if (slot < head_ || slot >= slots_.size() || slots_[slot].get() != &shape) return npos;
    return slot - head_;
}

void ShapeOrder::MakeRoomInFront(size_t count) {
    if (head_ >= count) return;
    // Room for as many again as there are shapes: putting shapes at the
    // back one at a time moves each shape a bounded number of times.
    const size_t room = std::max({count, size(), size_t{16}});
    std::vector<Item> grown;
    grown.reserve(room + size());
    grown.resize(room);
    for (size_t s = head_; s < slots_.size(); ++s) grown.push_back(std::move(slots_[s]));
    slots_ = std::move(grown);
    head_ = room;
    Renumber(head_, slots_.size());
    Keep();
}

void ShapeOrder::TrimRoomInFront() {
    // As much room as MakeRoomInFront makes is kept; twice that before a
    // trim, so that a trim, which moves every shape, comes after at least
    // as many moves of one shape as there are shapes.
    const size_t keep = std::max(size(), size_t{16});
    if (head_ <= 2 * keep) return;
    const size_t n = size();
    std::move(slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end(),
              slots_.begin() + static_cast<std::ptrdiff_t>(keep));
    slots_.resize(keep + n);
    head_ = keep;
    Renumber(head_, slots_.size());
    Keep();
}

void ShapeOrder::PushBack(Item item) {
    TrimRoomInFront();
    StandinShape& shape = *item;
    slots_.push_back(std::move(item));
    Place(shape, slots_.size() - 1);
    Keep();
}

void ShapeOrder::PushFront(Item item) {
    MakeRoomInFront(1);
    --head_;
    Place(*item, head_);
    slots_[head_] = std::move(item);
    Keep();
}

void ShapeOrder::Insert(size_t at, std::span<const Item> items) {
    const size_t k = items.size();
    if (k == 0) return;
    const size_t n = size();
    if (at < n - at) {
        // The shapes before `at` move k places toward the front.
        MakeRoomInFront(k);
        const size_t first = head_;
        std::move(slots_.begin() + static_cast<std::ptrdiff_t>(first),
                  slots_.begin() + static_cast<std::ptrdiff_t>(first + at),
                  slots_.begin() + static_cast<std::ptrdiff_t>(first - k));
        head_ -= k;
        std::copy(items.begin(), items.end(), slots_.begin() + static_cast<std::ptrdiff_t>(head_ + at));
        Renumber(head_, head_ + at + k);
    } else {
        TrimRoomInFront();
        const size_t slot = head_ + at;
        slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(slot), items.begin(), items.end());
        Renumber(slot, slots_.size());
    }
    Keep();
}

void ShapeOrder::Erase(size_t at) {
    const size_t n = size();
    if (at < n - at - 1) {
        // The shapes before `at` move one place toward the back.
        const auto first = slots_.begin() + static_cast<std::ptrdiff_t>(head_);
        std::move_backward(first, first + static_cast<std::ptrdiff_t>(at), first + static_cast<std::ptrdiff_t>(at) + 1);
        first->reset();
        ++head_;
        Renumber(head_, head_ + at);
    } else {
        const size_t slot = head_ + at;
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(slot));
        Renumber(slot, slots_.size());
    }
    Keep();
}

void ShapeOrder::EraseAll(const std::vector<size_t>& places) {
    if (places.empty()) return;
    const size_t n = size();
    if (places.back() + 1 <= n - places.front()) {
        // Closer to the front: the shapes before the last place close up
        // toward the back.
        size_t write = head_ + places.back() + 1;
        size_t next = places.size();
        for (size_t i = places.back() + 1; i-- > 0;) {
            if (next > 0 && places[next - 1] == i) {
                --next;
                continue;
            }
            slots_[--write] = std::move(slots_[head_ + i]);
        }
        for (size_t s = head_; s < write; ++s) slots_[s].reset();
        head_ = write;
        Renumber(head_, head_ + places.back() + 1 - places.size());
    } else {
        size_t write = head_ + places.front();
        size_t next = 0;
        for (size_t i = places.front(); i < n; ++i) {
            if (next < places.size() && places[next] == i) {
                ++next;
                continue;
            }
            slots_[write++] = std::move(slots_[head_ + i]);
        }
        slots_.resize(write);
        Renumber(head_ + places.front(), slots_.size());
    }
    Keep();
}

void ShapeOrder::Swap(size_t i, size_t j) {
    std::swap(slots_[head_ + i], slots_[head_ + j]);
    Place(*slots_[head_ + i], head_ + i);
    Place(*slots_[head_ + j], head_ + j);
}

}  // namespace quillfen::standin
