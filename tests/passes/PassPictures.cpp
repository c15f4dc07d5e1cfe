/*
 * Carries pictures between memory and GL textures and works out the bytes that a shader is
 * expected to write, so that tests can compare rendered pixels with values computed on the CPU.
 */
#include "PassPictures.h"

#include <cmath>

#include "HeadlessGl.h"
#include "render/gl/Framebuffer.h"

namespace kv::test {

using viewer::rendering::gles20::Framebuffer;
using viewer::rendering::gles20::Texture;

std::shared_ptr<Texture> nearestTexture(const util::Image& rgba) {
    auto texture = std::make_shared<Texture>(rgba.width, rgba.height, GL_RGBA, GL_RGBA,
                                             GL_UNSIGNED_BYTE, GL_NEAREST);
    // Fills the texture through the binding that its constructor leaves in place.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width, rgba.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

util::Image readTexture(const Texture& texture) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    util::Image picture;
    {
        // The block deletes the framebuffer before the previous binding is put back, so the
        // deletion cannot disturb that binding.
        Framebuffer framebuffer;
        framebuffer.bind();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(),
                               0);
        picture = host::HeadlessGl::readPixels(0, 0, texture.width(), texture.height());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return picture;
}

std::array<int, 4> packedDepthBytes(double z) {
    const double d = 1 - z;
    const auto fract = [](double v) { return v - std::floor(v); };
    // Each channel keeps what is left below its own scale. At z = 0, d is 1 and every fraction is
    // 0, so the nearest depth gives the same bytes as the farthest.
    double c[4] = {fract(d * 256 * 256 * 256), fract(d * 256 * 256), fract(d * 256), fract(d)};
    const double before[4] = {c[0], c[1], c[2], c[3]};
    // Takes out of each channel the part that the next finer one holds, using the values from
    // before any subtraction. For d = 128.5 / 256 the last two start as 0.5 and 0.50195; the last
    // loses 0.5 / 256 and both become byte 128.
    for (int i = 1; i < 4; ++i) c[i] -= before[i - 1] / 256;
    std::array<int, 4> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<int>(std::lround(c[i] * 255));
    return bytes;
}

int byteOf(float value) {
    // Clamps before rounding, so 1.2 gives 255 and 0.5 gives 128.
    return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255));
}

}  // namespace kv::test
