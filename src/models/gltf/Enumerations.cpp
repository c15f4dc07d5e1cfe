/*
 * Maps words of glTF JSON to the numbers that the document's structures store, and gives the sizes
 * of accessor elements and components. All but one of the word functions share a table search, so
 * the order of a table fixes its numbers, and a word that is not listed yields a fallback instead
 * of an error.
 */
#include <string_view>

#include "models/gltf/GlTF.h"
#include "models/gltf/Material.h"

namespace kv::gltf {
namespace {

/// The position of `text` in `names` plus `first`, or `fallback`.
template <size_t N>
int lookUp(const std::string& text, const std::string_view (&names)[N], int first, int fallback) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) return first + static_cast<int>(i);
    }
    return fallback;
}

}  // namespace

int alphaModeFromString(const std::string& text) {
    static constexpr std::string_view kNames[] = {"BLEND", "MASK"};
    // "MASK" at index 1 gives 1 + 1 = 2.
    return lookUp(text, kNames, 1, 0);
}

int techniqueFromString(const std::string& text) {
    static constexpr std::string_view kNames[] = {"BLINN", "PHONG", "LAMBERT"};
    return lookUp(text, kNames, 0, 3);
}

int lightTypeFromString(const std::string& text) {
    static constexpr std::string_view kNames[] = {"point", "spot"};
    return lookUp(text, kNames, 1, 0);
}

int accessorTypeFromString(const std::string& text) {
    static constexpr std::string_view kNames[] = {"VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
    // The table follows the order of AccessorType from VEC2 on; "SCALAR" gets its 0 from the
    // fallback, as unknown words do.
    return lookUp(text, kNames, 1, 0);
}

int bufferTypeFromString(const std::string& text) {
    return text == "text" ? 1 : 0;
}

int componentCount(AccessorType type) {
    static constexpr int kCounts[] = {1, 2, 3, 4, 4, 9, 16};
    // Unsigned, so that a negative value becomes a huge index and fails the range test.
    const auto index = static_cast<unsigned>(type);
    return index < std::size(kCounts) ? kCounts[index] : 0;
}

int componentSize(int componentType) {
    switch (componentType) {
    case kByte:
    case kUnsignedByte: return 1;
    case kShort:
    case kUnsignedShort: return 2;
    case kUnsignedInt:
    case kFloat: return 4;
    default: return 0;
    }
}

}  // namespace kv::gltf
