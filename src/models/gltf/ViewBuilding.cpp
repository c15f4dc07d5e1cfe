/*
 * Copies raw bytes into glTF buffers and describes them with views and accessors. A view made
 * alone gets a fresh buffer and goes through the same append step, which leaves the buffer's
 * byteLength for its caller to set.
 */
#include "models/gltf/ViewBuilding.h"

namespace kv::gltf {

std::shared_ptr<BufferView> viewOfBytes(const uint8_t* bytes, size_t length, int target) {
    auto buffer = std::make_shared<Buffer>();
    auto view = appendView(buffer, bytes, length, target);
    buffer->byteLength = view->byteLength;
    return view;
}

std::shared_ptr<BufferView> appendView(const std::shared_ptr<Buffer>& buffer, const uint8_t* bytes,
                                       size_t length, int target) {
    auto view = std::make_shared<BufferView>();
    view->buffer = buffer;
    // Taken before the insert, so it is where the new bytes start.
    view->byteOffset = static_cast<int>(buffer->data.size());
    view->byteLength = static_cast<int>(length);
    view->target = target;
    // With a length of 0, bytes may be null.
    if (length > 0) buffer->data.insert(buffer->data.end(), bytes, bytes + length);
    return view;
}

std::shared_ptr<Accessor> makeAccessor(std::shared_ptr<BufferView> view,
                                       const AccessorLayout& layout) {
    auto accessor = std::make_shared<Accessor>();
    accessor->bufferView = std::move(view);
    accessor->byteOffset = layout.byteOffset;
    accessor->byteStride = layout.byteStride;
    accessor->componentType = layout.componentType;
    accessor->count = layout.count;
    accessor->type = layout.type;
    return accessor;
}

}  // namespace kv::gltf
