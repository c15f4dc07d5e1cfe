#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "models/gltf/GlTF.h"

namespace kv::util {
struct Image;
}

/// The one way pictures become ready for textures: decoded, and brought to the sides that the GL
/// context takes (`util::TextureLimits`), on the thread that delivered their bytes and before
/// anyone else can see them, so that the GL thread only uploads. Any thread; no lock is taken.
namespace kv::gltf {

/// Pixels that all the pictures of one model may declare together: half again a richly textured
/// lamp (seven pictures, 21.5 million pixels), an eighth of what would fill a phone's memory as
/// textures. Pictures beyond it, in the order of the model's images, are not decoded and leave
/// their materials in their plain colour.
constexpr int64_t kMaxModelPicturePixels = int64_t{1} << 25;

/// The picture file in `data` decoded and fitted to the current texture limits (a log line that
/// names `what` tells of a downscale); empty when the bytes are no picture that can be decoded.
std::shared_ptr<util::Image> preparePicture(const uint8_t* data, size_t length,
                                            const std::string& what);

/// The picture file of a glTF image: its own bytes, else those of its buffer view; null (and a
/// length of 0) when there are none.
const uint8_t* encodedPicture(const Image& image, size_t& length);

/// Fills `decoded` of every image that a texture of `model` uses, within kMaxModelPicturePixels.
/// An image that is not decoded keeps an empty `decoded`; one log line that names `what` says
/// which were left out and why.
void decodePictures(GlTF& model, const std::string& what);

}  // namespace kv::gltf
