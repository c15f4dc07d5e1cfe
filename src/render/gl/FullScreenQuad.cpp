/*
 * Uploads four interleaved corners once, then points up to two vec2 attributes into that buffer
 * for the length of one draw call.
 */
#include "render/gl/FullScreenQuad.h"

#include <cstdint>
#include <vector>

namespace kv::viewer::rendering::gles20 {
namespace {

/// Bytes of a corner: its x and y in clip space and its texture coordinates.
constexpr GLsizei kStride = 4 * sizeof(float);

const std::vector<float> kStrip = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};

void pointAt(GLint location, int firstFloat) {
    // Cast to unsigned, -1 would become a huge index that GL rejects.
    if (location < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, kStride,
                          bufferOffset(intptr_t{firstFloat} * 4));
}

}  // namespace

FullScreenQuad::FullScreenQuad() : vertices_(GL_ARRAY_BUFFER, kStrip, GL_STATIC_DRAW) {}

void FullScreenQuad::draw(GLint position, GLint texCoord) const {
    vertices_.bind(GL_ARRAY_BUFFER);
    pointAt(position, 0);
    pointAt(texCoord, 2);
    // Corners 0, 1, 2 and then 2, 1, 3 form two counter-clockwise triangles, front faces under
    // GL's default winding.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (position >= 0) glDisableVertexAttribArray(static_cast<GLuint>(position));
    if (texCoord >= 0) glDisableVertexAttribArray(static_cast<GLuint>(texCoord));
}

}  // namespace kv::viewer::rendering::gles20
