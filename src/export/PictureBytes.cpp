/*
 * Recognises PNG and JPEG files by their first bytes, and converts pictures to PNG through
 * util::Image.
 */
#include "export/PictureBytes.h"

#include <climits>
#include <cstring>

#include "foundation/Image.h"

namespace kv::gltf {
namespace {

bool startsWith(const uint8_t* bytes, size_t size, std::string_view signature) {
    // The size is tested first, so that memcmp does not read past a short input.
    return size >= signature.size() && std::memcmp(bytes, signature.data(), signature.size()) == 0;
}

}  // namespace

std::string_view pictureMimeType(const uint8_t* bytes, size_t size) {
    if (startsWith(bytes, size, "\x89PNG\r\n\x1A\n")) return "image/png";
    if (startsWith(bytes, size, "\xFF\xD8\xFF")) return "image/jpeg";
    return {};
}

std::vector<uint8_t> reencodeAsPng(const uint8_t* bytes, size_t size, int width, int height) {
    // The decoder takes an int, and a larger size would not survive the cast.
    if (size > INT_MAX) return {};
    const util::Image picture(bytes, static_cast<int>(size));
    if (!picture.valid) return {};
    // One side of 0 or less is enough to keep the picture's own size.
    if (width <= 0 || height <= 0) return picture.encodePng();
    const util::Image scaled = picture.resized(width, height);
    return scaled.valid ? scaled.encodePng() : std::vector<uint8_t>{};
}

}  // namespace kv::gltf
