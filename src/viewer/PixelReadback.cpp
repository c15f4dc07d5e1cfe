/*
 * Reads the bound framebuffer back into a PNG and guards the size of offscreen pictures.
 * `readPixels` first checks the size against the context's limits and the framebuffer for
 * completeness, so a refusal costs no pixel buffer. The pixels then pass through one image that is
 * changed in place: alpha is dropped if asked, rows are flipped, and the result is encoded. Each
 * failure ends in an empty vector.
 */
#include "viewer/PixelReadback.h"

#include <algorithm>
#include <utility>

#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "render/gl/Framebuffer.h"

namespace kv::viewer {

namespace {

/// The largest side that every kind of offscreen target and the viewport allow.
int largestSide() {
    GLint texture = 0;
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The tightest limit wins: textures of 8192, renderbuffers of 4096 and a viewport of 8192 x
    // 8192 give 4096.
    return std::min({texture, renderbuffer, viewport[0], viewport[1]});
}

// Packs in place from the front. The write offset 3 * i never passes the read offset 4 * i, so no
// unread pixel is overwritten: pixel 2 moves from bytes 8-10 to 6-8.
void dropAlpha(util::Image& image) {
    const size_t pixelCount = static_cast<size_t>(image.width) * image.height;
    uint8_t* pixels = image.pixels.data();
    for (size_t i = 0; i < pixelCount; ++i) {
        pixels[3 * i] = pixels[4 * i];
        pixels[3 * i + 1] = pixels[4 * i + 1];
        pixels[3 * i + 2] = pixels[4 * i + 2];
    }
    image.pixels.resize(pixelCount * 3);
    image.channels = 3;
}

/// GL reads the bottom row first; pictures start at the top.
void flipRows(util::Image& image) {
    const size_t rowBytes = static_cast<size_t>(image.width) * image.channels;
    uint8_t* pixels = image.pixels.data();
    // The middle row of an odd height stays put: with 5 rows, 0 swaps with 4 and 1 with 3.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes,
                         pixels + bottom * rowBytes);
    }
}

}  // namespace

bool offscreenSizeAllowed(int width, int height) {
    const int largest = largestSide();
    if (width >= 1 && height >= 1 && width <= largest && height <= largest) return true;
    util::LogMessage(util::LogLevel::Error)
        << "Offscreen picture of " << width << "x" << height << " pixels refused: sides must lie "
        << "between 1 and " << largest;
    return false;
}

std::vector<uint8_t> readPixels(int width, int height, GLenum format) {
    if (!offscreenSizeAllowed(width, height)) return {};
    // An incomplete target reads as nothing; its pixels would be garbage.
    if (!rendering::gles20::Framebuffer::checkStatus()) return {};
    util::Image image(width, height, 4);
    if (!image.valid) {
        util::LogMessage(util::LogLevel::Error)
            << "Offscreen picture of " << width << "x" << height << " pixels is too large";
        return {};
    }
    // RGBA is the one format that every context reads; RGB is taken from it.
    GLint previousAlignment = 4;
    // The pack alignment is context state shared with other readers, so it is put back afterwards.
    // Under an alignment of 8, a row of 3 RGBA pixels would take 16 bytes instead of 12 and
    // overrun the buffer.
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);

    if (format == GL_RGB) dropAlpha(image);
    flipRows(image);
    std::vector<uint8_t> png = image.encodePng();
    if (png.empty()) util::LogMessage(util::LogLevel::Error) << "Could not encode the picture";
    return png;
}

}  // namespace kv::viewer
