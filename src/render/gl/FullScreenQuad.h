#pragma once

#include <string>
#include <utility>

#include "render/gl/Buffer.h"
#include "render/gl/Program.h"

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

/// A program of fixed sources that draws the full-screen quad through its vec2 attributes
/// "aPosition" and "aTexCoord", whose locations it finds once, right after the link. A full-screen
/// pass derives its program from it and finds its uniforms' locations the same way, in members
/// initialised where they are declared. -1 for an input that the linked program lacks, and for
/// every input of a program that did not link. GL thread.
class QuadProgram : public Program {
public:
    QuadProgram(std::string vertexSource, std::string fragmentSource)
        : Program(std::move(vertexSource), std::move(fragmentSource)) {}

    /// Draws `quad` with this program, which must be current.
    void draw(const FullScreenQuad& quad) const { quad.draw(position_, texCoord_); }

private:
    const GLint position_ = attributeLocation("aPosition");
    const GLint texCoord_ = attributeLocation("aTexCoord");
};

}  // namespace kv::viewer::rendering::gles20
