#pragma once

#include "render/gl/Buffer.h"

namespace kv::viewer::rendering {

/// The quad that covers the viewport, as a triangle strip of four (x, y, u, v) vertices:
/// (-1, -1, 0, 0), (1, -1, 1, 0), (-1, 1, 0, 1), (1, 1, 1, 1). Texture coordinates run up from the
/// bottom left, as the rows of a texture that was rendered into. The full-screen passes draw with
/// it. Made and used on the GL thread.
class FullScreenQuad {
public:
    /// Uploads the vertices into a static array buffer, which stays bound.
    FullScreenQuad();

    /// Binds the quad and enables the two attribute arrays (-1 skips one).
    void bind(GLint position, GLint texCoord) const;
    /// Draws the strip with the arrays that `bind` enabled.
    static void drawStrip();
    /// Disables the arrays again.
    static void unbind(GLint position, GLint texCoord);
    /// `bind`, `drawStrip` and `unbind`.
    void draw(GLint position, GLint texCoord) const;

    int generation() const { return buffer_.generation(); }

private:
    gles20::Buffer buffer_;
};

}  // namespace kv::viewer::rendering
