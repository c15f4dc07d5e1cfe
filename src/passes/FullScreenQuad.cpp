/*
 * Holds one static strip of four vertices and draws it with whatever program is in use, either in
 * one call or as separate bind, draw and unbind steps.
 */
#include "passes/FullScreenQuad.h"

#include <vector>

#include "passes/PassState.h"

namespace kv::viewer::rendering {
namespace {

constexpr int kStride = 4 * sizeof(float);
constexpr int kTexCoordOffset = 2 * sizeof(float);
constexpr int kVertexCount = 4;

const std::vector<float>& vertices() {
    // The first three corners run counter-clockwise, and the strip rule keeps the second triangle
    // facing the same way, so back-face culling leaves the quad visible.
    static const std::vector<float> strip{-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    return strip;
}

}  // namespace

FullScreenQuad::FullScreenQuad() : buffer_(GL_ARRAY_BUFFER, vertices(), GL_STATIC_DRAW) {}

void FullScreenQuad::bind(GLint position, GLint texCoord) const {
    buffer_.bind();
    enableFloats(position, 2, kStride, 0);
    enableFloats(texCoord, 2, kStride, kTexCoordOffset);
}

void FullScreenQuad::drawStrip() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kVertexCount);
}

void FullScreenQuad::unbind(GLint position, GLint texCoord) {
    disableArray(position);
    disableArray(texCoord);
}

void FullScreenQuad::draw(GLint position, GLint texCoord) const {
    bind(position, texCoord);
    drawStrip();
    unbind(position, texCoord);
}

}  // namespace kv::viewer::rendering
