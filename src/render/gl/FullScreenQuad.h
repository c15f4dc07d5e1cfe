#pragma once

#include "render/gl/Buffer.h"

namespace kv::viewer::rendering::gles20 {

/// The quad that covers the viewport, for full-screen passes: a triangle strip of four vertices
/// (x, y, u, v), from (-1, -1) with texture coordinates (0, 0) to (1, 1) with (1, 1), in a static
/// array buffer. Made per context, like every GL object. GL thread.
class FullScreenQuad {
public:
    FullScreenQuad();

    /// Draws the strip through the vec2 attributes at `position` and `texCoord` (-1 for none) of
    /// the current program, and disables their arrays again.
    void draw(GLint position, GLint texCoord) const;

private:
    Buffer vertices_;
};

}  // namespace kv::viewer::rendering::gles20
