#pragma once

namespace kv::util {

/// What a texture of the GL context in use can hold, so that pictures are brought to a size the
/// context takes on the thread that decodes them, not on the GL thread. Written by the GL thread
/// when a context is registered; read by any thread. Until then it holds the defaults below, which
/// most phones meet; a picture prepared for other limits is fitted again at its upload.
struct TextureLimits {
    /// Below any real context's GL_MAX_TEXTURE_SIZE; larger pictures are downscaled before upload.
    static constexpr int kDefaultMaxSide = 4096;

    int maxSide = kDefaultMaxSide;  ///< Pixels; no side of a texture may exceed it.
    bool powerOfTwo = false;        ///< Sides must be powers of two (OpenGL ES 2.0).

    static TextureLimits current();
    static void setCurrent(TextureLimits limits);
};

}  // namespace kv::util
