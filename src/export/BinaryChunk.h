#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kv::gltf {

/// The layout of a container's one binary chunk: the byte blocks of an export, each placed once,
/// one after the other, every block starting at a multiple of 4. It holds on to the blocks until
/// they are copied out, and copies nothing before that. One export, one thread.
class BinaryChunk {
public:
    /// Bytes: every block placed in the chunk starts at a multiple of this, as the container asks.
    static constexpr size_t kAlignment = 4;

    /// Places the `size` bytes at `bytes`, which `owner` keeps alive, and gives their offset in the
    /// chunk. An owner placed before keeps its first offset, whatever is given now.
    size_t place(std::shared_ptr<const void> owner, const uint8_t* bytes, size_t size);

    /// The offset of the block of `owner`, or -1 when it has not been placed.
    int64_t offsetOf(const void* owner) const;

    /// The chunk's length so far: a multiple of 4.
    size_t length() const { return length_; }

    /// Copies every block to its offset after `chunk`, which holds `length()` bytes. The padding
    /// between blocks is not written.
    void copyTo(uint8_t* chunk) const;

private:
    struct Block {
        std::shared_ptr<const void> owner;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        size_t offset = 0;
    };

    std::vector<Block> blocks_;
    std::unordered_map<const void*, size_t> offsets_;
    size_t length_ = 0;
};

}  // namespace kv::gltf
