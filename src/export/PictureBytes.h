#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::gltf {

/// The media type that glTF allows for the picture file in `bytes`, told by its signature:
/// "image/png" or "image/jpeg"; empty for anything else.
std::string_view pictureMimeType(const uint8_t* bytes, size_t size);

/// The picture file in `bytes` decoded and encoded again as PNG, with its channel count, at
/// `width` x `height` pixels, or at its own size when they are 0. Empty when the bytes are no
/// picture that can be decoded.
std::vector<uint8_t> reencodeAsPng(const uint8_t* bytes, size_t size, int width = 0,
                                   int height = 0);

}  // namespace kv::gltf
