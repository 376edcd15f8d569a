#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace quillfen::standin {

class StandinShape;

// A sheet's top-level shapes in z-order, back to front, each shape knowing
// its own place. A run sends every new flow line to the back and asks
// shapes for their places all the time: both cost the same on a sheet of a
// hundred thousand shapes as on one of ten. The shapes sit in one array
// with room kept before the first, so that a shape put at the back moves
// nothing; a shape taken out or put in between moves the shorter side.
class ShapeOrder {
public:
    using Item = std::shared_ptr<StandinShape>;
    static constexpr size_t npos = static_cast<size_t>(-1);

    ShapeOrder() = default;
    ShapeOrder(const ShapeOrder&) = delete;
    ShapeOrder& operator=(const ShapeOrder&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size() == 0; }
    const Item& operator[](size_t i) const { return first_[i]; }
    const Item* begin() const { return first_; }
    const Item* end() const { return first_ + size_; }
    const Item& front() const { return slots_[head_]; }
    const Item& back() const { return slots_.back(); }
    std::span<const Item> View() const { return {begin(), end()}; }

    // The shape's place from 0, or npos when it is not one of these.
    size_t IndexOf(const StandinShape& shape) const;
    bool Contains(const StandinShape& shape) const { return IndexOf(shape) != npos; }

    void PushBack(Item item);
    void PushFront(Item item);
    // Puts the items in, in order, the first at place `at`.
    void Insert(size_t at, std::span<const Item> items);
    void Erase(size_t at);
    // Takes out the shapes at these places (ascending, each once).
    void EraseAll(const std::vector<size_t>& places);
    void Swap(size_t i, size_t j);

    // How many times a shape has taken a new place (one put in or moved to
    // make room), since the start: the work the order has done.
    size_t Moves() const { return moves_; }

private:
    // Each shape keeps its slot in `slots_`; these write it.
    void Place(StandinShape& shape, size_t slot);
    void Renumber(size_t fromSlot, size_t toSlot);
    // At least `count` free slots before the first shape.
    void MakeRoomInFront(size_t count);
    // Before the array grows at its end: free slots left in front by shapes
    // taken from near the back are given up once they outnumber the shapes
    // well, or moving shapes from the back to the front would take a slot
    // more each time.
    void TrimRoomInFront();
    // After every change: where the shapes start and how many there are.
    void Keep() {
        first_ = slots_.data() + head_;
        size_ = slots_.size() - head_;
    }

    std::vector<Item> slots_;
    size_t head_ = 0;  // slots before it are free
    size_t moves_ = 0;
    // Kept by Keep, read on every step of a walk, which may change the
    // order as it goes.
    const Item* first_ = nullptr;
    size_t size_ = 0;
};

}  // namespace quillfen::standin
