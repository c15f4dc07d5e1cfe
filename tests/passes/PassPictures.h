#pragma once

#include <array>
#include <memory>

#include "foundation/Image.h"
#include "foundation/Vec.h"
#include "render/gl/Texture.h"

namespace kv::test {

/// An RGBA texture of the picture with nearest sampling, its first row at texture row 0 (the
/// bottom, as a rendered texture holds it).
std::shared_ptr<viewer::rendering::gles20::Texture> nearestTexture(const util::Image& rgba);

/// The texture's pixels through a framebuffer of its own, rows from the top. Keeps the caller's
/// framebuffer binding.
util::Image readTexture(const viewer::rendering::gles20::Texture& texture);

/// Bytes of the packed depth of window depth z, as the normal-depth program writes them: 1 - z
/// over the four channels, finest in red.
std::array<int, 4> packedDepthBytes(double z);

/// The expected 8-bit value of a 0..1 intensity.
int byteOf(float value);

}  // namespace kv::test
