#pragma once

#include <memory>
#include <string>

#include "foundation/Image.h"

namespace kv::host {

/// An OpenGL ES context without a window, for tests, benchmarks and the demo: Mesa's surfaceless
/// platform with an RGBA8 pbuffer that has a 24-bit depth and an 8-bit stencil buffer.
///
/// Mesa reads its version override once per process, so a process gets either OpenGL ES 3 or
/// OpenGL ES 2.0 contexts, decided by its first context. Each context is current on the thread
/// that made it, or that last called `makeCurrent`.
class HeadlessGl {
public:
    /// `majorVersion` is 2 or 3. Null, after a line on standard error, when the platform gives no
    /// such context or the process already has contexts of the other version.
    static std::unique_ptr<HeadlessGl> create(int majorVersion, int width, int height);

    /// The version that `KV_GLES` asks for ("2" or "3"), 3 when it is not set.
    static int versionFromEnvironment();

    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;
    /// Destroys the context and its surface. The display stays initialised for the process.
    ~HeadlessGl();

    bool makeCurrent();
    int majorVersion() const { return majorVersion_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// Whether the context lists the extension, such as "GL_KHR_debug". Needs the context current.
    static bool hasExtension(const char* name);

    /// RGBA pixels of the bound framebuffer, rows from the top down.
    static util::Image readPixels(int x, int y, int width, int height);
    /// The whole surface.
    util::Image readPixels() const { return readPixels(0, 0, width_, height_); }
    /// False when the file cannot be written.
    static bool writePng(const util::Image& image, const std::string& path);

private:
    struct Handles;
    HeadlessGl(std::unique_ptr<Handles> handles, int majorVersion, int width, int height);

    std::unique_ptr<Handles> handles_;
    int majorVersion_;
    int width_;
    int height_;
};

}  // namespace kv::host
