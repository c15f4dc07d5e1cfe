#pragma once

#include <cstdint>

#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"

namespace kv::gltf {

/// The checked reading of an accessor's elements: every reader of positions, normals or indices
/// (boxes, picking, export, the checks at the door) goes through here.
///
/// It checks once, at construction, in arithmetic that cannot wrap, that the view lies inside its
/// buffer's data and every element inside the view, with a known component type and no negative
/// offset, stride or count. An accessor that fails reads as having no elements. Components are
/// read by their component type, as stored (not normalised), without assuming alignment; only
/// `position` gives them as drawn. Holds raw pointers
/// into the buffer: it lives no longer than the accessor's buffer and does not see later changes.
class AccessorData {
public:
    AccessorData() = default;
    explicit AccessorData(const Accessor& accessor);

    bool valid() const { return valid_; }
    /// 0 for an accessor that failed.
    int count() const { return count_; }
    /// Components of one element, by the accessor's type.
    int components() const { return components_; }
    int componentType() const { return componentType_; }

    /// Component c (below components()) of element i (below count()).
    float component(int i, int c) const;
    /// The first three components of element i; missing ones are 0.
    util::Vec3 vec3(int i) const;
    /// `vec3` as drawn: integers of a normalized accessor mapped to 0..1 or -1..1, so that boxes
    /// and picks meet what GL draws.
    util::Vec3 position(int i) const;
    /// Component 0 of element i as an unsigned index.
    uint32_t index(int i) const;

    /// The largest value of component 0 over all elements, for an accessor of an unsigned type;
    /// 0 for none.
    uint32_t maxIndex() const;
    /// Whether no component is an infinity or NaN.
    bool allFinite() const;

private:
    const uint8_t* element(int i) const { return first_ + static_cast<size_t>(i) * stride_; }

    const uint8_t* first_ = nullptr;
    size_t stride_ = 0;
    int count_ = 0;
    int components_ = 0;
    int componentType_ = 0;
    int componentSize_ = 0;
    bool normalized_ = false;
    bool valid_ = false;
};

/// Whether `min` and `max` give the first three components of the box, all finite; otherwise the
/// box has to come from the elements.
bool hasDeclaredCorners(const Accessor& accessor);
/// The first three values of a declared corner (`min` or `max`, as stored), as drawn.
util::Vec3 drawnCorner(const Accessor& accessor, const std::vector<float>& corner);

/// Whether the view lies inside its buffer's data.
bool isViewInside(const BufferView& view);

}  // namespace kv::gltf
