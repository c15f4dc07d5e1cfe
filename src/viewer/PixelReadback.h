#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Image.h"
#include "render/gl/Gl.h"

namespace kv::viewer {

/// The writer that `readPixels` gives the PNG encoder: appends the bytes to the output vector.
using util::appendPngBytes;

/// Whether a picture of `width` x `height` pixels can be drawn offscreen in the current context:
/// both sides at least 1 and within the largest texture, renderbuffer and viewport that it allows.
/// Logs an error line when not. GL thread.
bool offscreenSizeAllowed(int width, int height);

/// The pixels of the bound framebuffer, from (0, 0), as a PNG file with rows from the top:
/// `format` is GL_RGB (three channels) or GL_RGBA (four). Rows are read tightly packed whatever
/// the width. Empty, with an error line, for a size that `offscreenSizeAllowed` refuses, for an
/// incomplete framebuffer or when encoding fails. GL thread.
std::vector<uint8_t> readPixels(int width, int height, GLenum format);

}  // namespace kv::viewer
