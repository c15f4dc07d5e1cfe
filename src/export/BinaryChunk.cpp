/*
 * Plans the chunk before any byte is copied: owners get offsets first, and the copy follows that
 * plan.
 */
#include "export/BinaryChunk.h"

#include <cstring>

namespace kv::gltf {

size_t BinaryChunk::place(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size) {
    const auto [found, isNew] = offsets_.try_emplace(owner.get(), length_);
    if (!isNew) return found->second;
    blocks_.push_back({std::move(owner), bytes, size, length_});
    // Rounds up to the alignment: 5 bytes advance the length by 8. An empty block advances it by
    // nothing, so the next block shares its offset.
    length_ += (size + kAlignment - 1) / kAlignment * kAlignment;
    return found->second;
}

int64_t BinaryChunk::offsetOf(const void* owner) const {
    const auto found = offsets_.find(owner);
    return found == offsets_.end() ? -1 : static_cast<int64_t>(found->second);
}

void BinaryChunk::copyTo(uint8_t* chunk) const {
    for (const Block& block : blocks_) {
        if (block.size > 0) std::memcpy(chunk + block.offset, block.bytes, block.size);
    }
}

}  // namespace kv::gltf
