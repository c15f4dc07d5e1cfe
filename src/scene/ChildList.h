#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/Assert.h"

namespace kv::viewer::scenegraph {

/// The children of a node, in the order they came, each once. Removing one near either end costs
/// as little as an append, so that taking thousands of items out in the order they came (or its
/// reverse) stays linear; removing in the middle moves the shorter side.
template <class T>
class ChildList {
public:
    using Pointer = std::shared_ptr<T>;

    const Pointer* begin() const { return slots_.data() + first_; }
    const Pointer* end() const { return slots_.data() + slots_.size(); }
    size_t size() const { return slots_.size() - first_; }
    bool empty() const { return size() == 0; }
    const Pointer& operator[](size_t i) const {
        KV_ASSERT(i < size(), "a child of the list");
        return slots_[first_ + i];
    }

    void append(Pointer child) { slots_.push_back(std::move(child)); }
    void assign(std::vector<Pointer> children) {
        slots_ = std::move(children);
        first_ = 0;
    }
    void clear() {
        slots_.clear();
        first_ = 0;
    }
    std::vector<Pointer> toVector() const { return {begin(), end()}; }

    /// Removes `child`, which is in the list at most once, searching from both ends at once.
    void remove(const Pointer& child) {
        for (size_t front = first_, back = slots_.size(); front < back; ++front) {
            if (slots_[front] == child) return erase(front);
            if (slots_[--back] == child) return erase(back);
        }
    }

private:
    void erase(size_t i) {
        if (i - first_ < slots_.size() - i) {
            // The earlier entries move up by one.
            std::move_backward(slots_.begin() + first_, slots_.begin() + i, slots_.begin() + i + 1);
            slots_[first_++].reset();
        } else {
            slots_.erase(slots_.begin() + i);
        }
        if (first_ > slots_.size() / 2) {
            slots_.erase(slots_.begin(), slots_.begin() + first_);
            first_ = 0;
        }
    }

    std::vector<Pointer> slots_;
    size_t first_ = 0;  ///< Slots before it are empty.
};

}  // namespace kv::viewer::scenegraph
