/*
 * Turns hexadecimal colour text into float channels and takes channels from sRGB to linear light.
 * Text is first brought to eight digits, so one set of shifts serves all the forms.
 */
#include "foundation/Color.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace kv::util {
namespace {

/// Expands the shorter forms to AARRGGBB; text of any other length stays as it is.
std::string expandedDigits(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Forms without alpha get an opaque `ff` in front, and forms with one digit per channel double
    // it: `#f80` becomes `ffff8800`.
    std::string digits = text.size() == 3 || text.size() == 6 ? "ff" : "";
    const size_t repeats = text.size() <= 4 ? 2 : 1;
    for (const char digit : text) digits.append(repeats, digit);
    return digits;
}

}  // namespace

std::atomic<bool> useLinearColors{false};

std::unique_ptr<Color> Color::parse(const std::string& text) {
    const std::string digits = expandedDigits(text);
    if (digits.size() != 8) return nullptr;

    const auto argb = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    if (argb == 0 || argb == 0x7fffffff || argb == 0x80000000) return nullptr;

    const auto channel = [argb](int shift) {
        return static_cast<float>(argb >> shift & 255) / 255;
    };
    return std::make_unique<Color>(Color{channel(16), channel(8), channel(0), channel(24)});
}

Color Color::toLinear() const {
    return {srgbToLinear(r), srgbToLinear(g), srgbToLinear(b), a};
}

float srgbToLinear(float channel) {
    if (channel < 0) return 0;
    // The sRGB curve is a straight line near black and a power law above it.
    if (channel < 0.04045f) return channel / 12.92f;
    return std::pow(static_cast<float>((channel + 0.055) / 1.055), 2.4f);
}

}  // namespace kv::util
