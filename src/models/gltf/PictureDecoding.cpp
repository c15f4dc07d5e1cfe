/*
 * Decodes the pictures of a model within a shared pixel budget. decodePictures collects the images
 * that textures use, finds the encoded bytes of each, charges the size declared in the header, and
 * has preparePicture decode and fit them. The header is read first so that a picture over the
 * budget is refused before any decoding.
 */
#include "models/gltf/PictureDecoding.h"

#include <set>

#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "foundation/TextureLimits.h"
#include "models/gltf/AccessorData.h"

namespace kv::gltf {
namespace {

using util::LogLevel;
using util::LogMessage;

/// The images that some texture of the model shows, each once.
std::set<const Image*> shownImages(const GlTF& model) {
    // The pointers borrow from the model and serve for comparison, so its textures must not change
    // while the set is in use.
    std::set<const Image*> shown;
    for (const auto& [id, texture] : model.textures) {
        if (texture && texture->source) shown.insert(texture->source.get());
    }
    return shown;
}

/// Pixels that the picture file declares, or 0 when its header cannot be read.
int64_t declaredPixels(const uint8_t* data, size_t length) {
    int columns = 0, rows = 0, channels = 0;
    if (!util::Image::readHeader(data, length, columns, rows, channels)) return 0;
    // Widened before multiplying: 65536 by 65536 would overflow an int.
    return int64_t{columns} * rows;
}

}  // namespace

std::shared_ptr<util::Image> preparePicture(const uint8_t* data, size_t length,
                                            const std::string& what) {
    // The length is passed on as an int; one too large for that becomes -1 instead of a wrapped
    // number.
    util::Image decoded(data, length > INT32_MAX ? -1 : static_cast<int>(length));
    if (!decoded.valid) return nullptr;
    const util::TextureLimits limits = util::TextureLimits::current();
    if (decoded.fits(limits.maxSide, limits.powerOfTwo)) {
        return std::make_shared<util::Image>(std::move(decoded));
    }
    auto fitted =
        std::make_shared<util::Image>(decoded.fittedTo(limits.maxSide, limits.powerOfTwo));
    if (!fitted->valid) {
        LogMessage(LogLevel::Error) << "Could not resize the picture of " << what;
        return nullptr;
    }
    // A resize made just to reach powers of two is not logged.
    if (decoded.width > limits.maxSide || decoded.height > limits.maxSide) {
        LogMessage(LogLevel::Warning)
            << "Picture of " << what << " downscaled from " << decoded.width << "x"
            << decoded.height << " to " << fitted->width << "x" << fitted->height
            << ": textures here take at most " << limits.maxSide << " pixels a side";
    }
    return fitted;
}

const uint8_t* encodedPicture(const Image& image, size_t& length) {
    length = 0;
    if (!image.data.empty()) {
        length = image.data.size();
        return image.data.data();
    }
    // The check has to come before the pointer arithmetic below. The returned pointer borrows from
    // the image or its buffer.
    if (!image.bufferView || !isViewInside(*image.bufferView)) return nullptr;
    const BufferView& view = *image.bufferView;
    length = static_cast<size_t>(view.byteLength);
    return view.buffer->data.data() + view.byteOffset;
}

void decodePictures(GlTF& model, const std::string& what) {
    const std::set<const Image*> shown = shownImages(model);
    int64_t taken = 0;
    int64_t refused = 0;
    int refusedCount = 0;
    for (const auto& [id, image] : model.images) {
        if (!image || !shown.count(image.get())) continue;
        size_t length = 0;
        const uint8_t* data = encodedPicture(*image, length);
        if (!data) continue;
        const int64_t pixels = declaredPixels(data, length);
        // Subtracting keeps the sum from overflowing, and taken never exceeds the limit. With
        // 30,000,000 taken, a 4096x4096 picture is refused, yet a later 1024x1024 one still fits.
        if (pixels > kMaxModelPicturePixels - taken) {
            refused += pixels;
            ++refusedCount;
            continue;
        }
        // Charged as declared, even if the picture is then downscaled or fails to decode.
        taken += pixels;
        std::string picture = what;
        picture.append(", image ").append(id);
        image->decoded = preparePicture(data, length, picture);
        if (!image->decoded)
            LogMessage(LogLevel::Error) << "Could not decode the picture of " << picture;
    }
    if (refusedCount > 0) {
        // A shift by 20 counts in units of 1,048,576 pixels, so the limit prints as 32.
        LogMessage(LogLevel::Warning)
            << "Model " << what << ": " << refusedCount << " pictures of " << (refused >> 20)
            << " M pixels left in their plain colour; the pictures of one model hold at most "
            << (kMaxModelPicturePixels >> 20) << " M pixels";
    }
}

}  // namespace kv::gltf
