#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "foundation/Vec.h"

namespace kv::util {

/// Whether the colours of designs are converted from sRGB to linear light and the shaders convert
/// back. Off at load.
extern std::atomic<bool> useLinearColors;

/// Red, green, blue and alpha, each in 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    /// Reads RGB, ARGB, RRGGBB or AARRGGBB in hexadecimal, after an optional "#". Null for any
    /// other length and for the values 0, 0x7fffffff and 0x80000000, which mean "no colour".
    static std::unique_ptr<Color> parse(const std::string& text);

    /// From sRGB to linear light; alpha stays.
    Color toLinear() const;
    /// `toLinear()` while `useLinearColors` is on, otherwise the colour as it is.
    Color toWorkingSpace() const { return useLinearColors ? toLinear() : *this; }

    constexpr Vec4 toVec4() const { return {r, g, b, a}; }
};

float srgbToLinear(float channel);

}  // namespace kv::util
