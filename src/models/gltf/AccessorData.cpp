/*
 * Reads the elements of glTF accessors out of raw buffer bytes and builds mesh boxes from them.
 * The constructor of AccessorData does the range checks once and caches pointer, stride and count;
 * the readers then compute addresses from these without looking at the buffer's size again. A
 * failed check leaves the count at 0, so loops over the elements do nothing. Boxes come from
 * declared corners or from the elements, and both paths use the same normalization so that they
 * agree.
 */
#include "models/gltf/AccessorData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Assert.h"

namespace kv::gltf {
namespace {

// Copies the bytes because offset and stride may put p at an address that is not aligned for T,
// where reading through a cast pointer would be undefined.
template <class T>
T load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

float readComponent(const uint8_t* p, int componentType) {
    switch (componentType) {
    case kFloat: return load<float>(p);
    case kUnsignedByte: return static_cast<float>(*p);
    case kByte: return static_cast<float>(static_cast<int8_t>(*p));
    case kUnsignedShort: return static_cast<float>(load<uint16_t>(p));
    case kShort: return static_cast<float>(load<int16_t>(p));
    // A float holds integers exactly only up to 2^24, so larger values round here; `index` and
    // `maxIndex` stay in integers.
    case kUnsignedInt: return static_cast<float>(load<uint32_t>(p));
    default: return 0;
    }
}

/// A normalized integer as GL reads it: unsigned to 0..1, signed to -1..1.
float normalize(float value, int componentType) {
    switch (componentType) {
    case kUnsignedByte: return value / 255.0f;
    // The signed range has one more negative value: -128 / 127 is about -1.008 and is clamped, so
    // -128 and -127 both give -1.
    case kByte: return std::max(value / 127.0f, -1.0f);
    case kUnsignedShort: return value / 65535.0f;
    case kShort: return std::max(value / 32767.0f, -1.0f);
    default: return value;
    }
}

template <class T>
uint32_t maxOf(const uint8_t* first, size_t stride, int count) {
    T largest = 0;
    if (stride == sizeof(T)) {
        // Tightly packed indices, the common case, in a loop that the compiler can vectorise.
        for (int i = 0; i < count; ++i) largest = std::max(largest, load<T>(first + i * sizeof(T)));
    } else {
        for (int i = 0; i < count; ++i) largest = std::max(largest, load<T>(first + i * stride));
    }
    return largest;
}

}  // namespace

bool hasDeclaredCorners(const Accessor& accessor) {
    const auto finite = [](const std::vector<float>& corner) {
        // The size test comes first, since the indexing after it needs three values.
        return corner.size() >= 3 && std::isfinite(corner[0]) && std::isfinite(corner[1]) &&
               std::isfinite(corner[2]);
    };
    return finite(accessor.min) && finite(accessor.max);
}

// Needs a corner of at least three values, which `hasDeclaredCorners` establishes. A maximum of
// 255 in a normalized unsigned byte accessor becomes 1.
util::Vec3 drawnCorner(const Accessor& accessor, const std::vector<float>& corner) {
    util::Vec3 point(corner[0], corner[1], corner[2]);
    if (accessor.normalized) {
        for (int c = 0; c < 3; ++c) point[c] = normalize(point[c], accessor.componentType);
    }
    return point;
}

bool AccessorData::allFinite() const {
    if (componentType_ != kFloat) return true;
    // A float is an infinity or NaN when its exponent bits are all set.
    constexpr uint32_t kExponent = 0x7f800000;
    // Gathers the result without leaving early, which keeps the loops free of branches.
    uint32_t nonFinite = 0;
    const auto check = [&](const uint8_t* p) {
        nonFinite |= static_cast<uint32_t>((load<uint32_t>(p) & kExponent) == kExponent);
    };
    // Without gaps between elements, all components form one run of words, as with three floats at
    // stride 12.
    if (stride_ == static_cast<size_t>(components_) * 4) {
        const size_t words = static_cast<size_t>(count_) * components_;
        for (size_t i = 0; i < words; ++i) check(first_ + 4 * i);
    } else {
        for (int i = 0; i < count_; ++i) {
            for (int c = 0; c < components_; ++c) check(element(i) + size_t{4} * c);
        }
    }
    return nonFinite == 0;
}

bool isViewInside(const BufferView& view) {
    if (!view.buffer || view.byteOffset < 0 || view.byteLength < 0) return false;
    // Widened before adding, as two large ints could overflow. An empty view at the very end still
    // fits.
    return int64_t{view.byteOffset} + view.byteLength <=
           static_cast<int64_t>(view.buffer->data.size());
}

AccessorData::AccessorData(const Accessor& accessor) {
    const BufferView* view = accessor.bufferView.get();
    const int size = componentSize(accessor.componentType);
    const int components = componentCount(accessor.type);
    if (!view || !isViewInside(*view) || size == 0 || components == 0) return;
    if (accessor.byteOffset < 0 || accessor.byteStride < 0 || accessor.count < 0) return;

    // Every quantity is below 2^31, so these 64-bit sums and products cannot wrap.
    const int64_t elementSize = int64_t{size} * components;
    const int64_t stride = accessor.byteStride > 0 ? accessor.byteStride : elementSize;
    if (accessor.count > 0) {
        // The last element needs its own bytes, not a whole stride: offset 12, count 3, stride 24
        // and size 12 end at 12 + 48 + 12 = 72.
        const int64_t end = accessor.byteOffset + (accessor.count - 1) * stride + elementSize;
        if (end > view->byteLength) return;
    }

    first_ = view->buffer->data.data() + view->byteOffset + accessor.byteOffset;
    stride_ = static_cast<size_t>(stride);
    count_ = accessor.count;
    components_ = components;
    componentType_ = accessor.componentType;
    componentSize_ = size;
    normalized_ = accessor.normalized;
    // Tells an empty accessor that passed from one that failed, as both have count 0.
    valid_ = true;
}

float AccessorData::component(int i, int c) const {
    KV_ASSERT(i >= 0 && i < count_, "an element of the accessor");
    KV_ASSERT(c >= 0 && c < components_, "a component of the element");
    return readComponent(element(i) + static_cast<size_t>(c) * componentSize_, componentType_);
}

util::Vec3 AccessorData::vec3(int i) const {
    util::Vec3 v;
    for (int c = 0; c < std::min(components_, 3); ++c) v[c] = component(i, c);
    return v;
}

// Normalizes here and not in `vec3`, because corners declared from `vec3` stay as stored and
// `drawnCorner` maps them later; otherwise they would be mapped twice.
util::Vec3 AccessorData::position(int i) const {
    util::Vec3 v = vec3(i);
    if (normalized_) {
        for (int c = 0; c < std::min(components_, 3); ++c) v[c] = normalize(v[c], componentType_);
    }
    return v;
}

uint32_t AccessorData::index(int i) const {
    KV_ASSERT(i >= 0 && i < count_, "an element of the accessor");
    const uint8_t* p = element(i);
    switch (componentType_) {
    case kUnsignedByte: return *p;
    case kUnsignedShort: return load<uint16_t>(p);
    case kUnsignedInt: return load<uint32_t>(p);
    default: return 0;
    }
}

uint32_t AccessorData::maxIndex() const {
    switch (componentType_) {
    case kUnsignedByte: return maxOf<uint8_t>(first_, stride_, count_);
    case kUnsignedShort: return maxOf<uint16_t>(first_, stride_, count_);
    case kUnsignedInt: return maxOf<uint32_t>(first_, stride_, count_);
    default: return 0;
    }
}

// Only extends `bounds`, without clearing it first, in the mesh's own space with no node transform
// applied.
void Mesh::updateBoundingBox() {
    for (const Primitive& primitive : primitives) {
        const auto found = primitive.attributes.find("POSITION");
        if (found == primitive.attributes.end() || !found->second) continue;
        const Accessor& positions = *found->second;
        if (hasDeclaredCorners(positions)) {
            bounds.extend(drawnCorner(positions, positions.min));
            bounds.extend(drawnCorner(positions, positions.max));
            continue;
        }
        const AccessorData data(positions);
        for (int i = 0; i < data.count(); ++i) bounds.extend(data.position(i));
    }
}

}  // namespace kv::gltf
