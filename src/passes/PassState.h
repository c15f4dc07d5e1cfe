#pragma once

#include "render/gl/Gl.h"

namespace kv::viewer::rendering {

// The GL state that the passes share with the frame around them. A pass sets what it needs and
// gives back what later drawing relies on: depth writes on, texture unit 0 active with nothing
// bound, its vertex arrays disabled, and the frame's clear colour, transparent black.

/// Points an enabled float attribute array at the bound array buffer; a location of -1 (an input
/// that the program does not use) is skipped.
void enableFloats(GLint location, int components, int strideBytes, int offsetBytes);
/// Disables the array at `location`, unless it is -1.
void disableArray(GLint location);
/// The clear colour that the frame uses and that every pass leaves behind.
void restoreClearColor();
/// Unbinds the 2D textures of units 1 and 0 and leaves unit 0 active.
void unbindTextures();

}  // namespace kv::viewer::rendering
