#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "models/gltf/GlTF.h"

namespace kv::gltf {

// Buffer views and accessors over bytes that the engine makes or decodes itself, rather than
// reads from a document: its own geometry, a decoded model, what a test or a benchmark builds.
// Any thread; the results belong to the caller until it shares them.

/// Where an accessor's elements lie in its view, and what they are.
struct AccessorLayout {
    int componentType = kFloat;
    AccessorType type = AccessorType::SCALAR;
    int count = 0;
    int byteOffset = 0;  ///< Of element 0 within the view.
    int byteStride = 0;  ///< 0: tightly packed.
};

/// A view over all of a buffer of its own, which holds `length` bytes copied from `bytes`.
std::shared_ptr<BufferView> viewOfBytes(const uint8_t* bytes, size_t length, int target = 0);

/// `viewOfBytes` over the bytes of `values`.
template <class T>
std::shared_ptr<BufferView> viewOfValues(const std::vector<T>& values, int target = 0) {
    return viewOfBytes(reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(T),
                       target);
}

/// A view over `length` bytes copied from `bytes` onto the end of `buffer`'s data. The caller pads
/// the data first where the view has to start aligned, and sets the buffer's `byteLength` once it
/// has appended everything.
std::shared_ptr<BufferView> appendView(const std::shared_ptr<Buffer>& buffer, const uint8_t* bytes,
                                       size_t length, int target = 0);

/// An accessor of `layout` in `view`.
std::shared_ptr<Accessor> makeAccessor(std::shared_ptr<BufferView> view,
                                       const AccessorLayout& layout);

}  // namespace kv::gltf
