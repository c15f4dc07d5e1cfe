#pragma once

#include <string_view>

#include "render/gl/Gl.h"

namespace kv::viewer::rendering::gles20 {

/// What the process knows of its OpenGL ES context: the version it draws with, and a generation
/// that names the context for the life of the process, so that a GL object of a lost context is
/// never deleted in the next one. There is one GL thread at a time: the thread that registered the
/// current context.
///
/// `contextCreated` and `contextDestroyed` run on the GL thread; the queries may run anywhere.
class GlContext {
public:
    GlContext() = delete;

    /// Registers the context that is current on this thread, which becomes the GL thread: reads its
    /// version, fetches the OpenGL ES 3.0 entry points from 3.0 on and starts a new generation.
    static void contextCreated();
    /// The same with the version text given, as `glGetString(GL_VERSION)` would return it.
    static void contextCreated(std::string_view versionText);
    /// Retires the current generation. Makes no GL call.
    static void contextDestroyed();

    /// The generation of the context in use, 0 when there is none. Generations are never reused.
    static int generation();
    /// Whether a GL object made in `objectGeneration` may be used or deleted on this thread now.
    static bool isCurrent(int objectGeneration);

    static int majorVersion();
    static int minorVersion();
    /// Whether the recorded version is at least major.minor.
    static bool isVersionAtLeast(int major, int minor);

    /// Fetches every OpenGL ES 3.0 function; true when all of them were found.
    static bool loadGles3EntryPoints();
};

/// The kinds of GL names that `GlName` can delete.
enum class GlKind { Buffer, Texture, Framebuffer, Program, Shader };

/// One GL name and the generation it belongs to; its only owner. It deletes the name when it dies
/// on the GL thread while its context is current. A name that dies on another thread while the
/// context lives is deleted by the next `deleteOrphans` on the GL thread, and the name of a context
/// that is gone is abandoned without a GL call.
class GlName {
public:
    GlName() = default;
    /// Takes `name`, made in the current context.
    GlName(GlKind kind, GLuint name);
    GlName(GlName&& other) noexcept;
    GlName& operator=(GlName&& other) noexcept;
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    GLuint get() const { return name_; }
    int generation() const { return generation_; }
    explicit operator bool() const { return name_ != 0; }
    /// Deletes or abandons the name as above, and holds none afterwards.
    void reset();

    /// Deletes the names left by owners that died on other threads. GL thread.
    static void deleteOrphans();
    /// How many names are held by owners or wait as orphans, of any context: what a leak of GL
    /// objects would make grow. Any thread.
    static long liveCount();

private:
    GlKind kind_ = GlKind::Buffer;
    GLuint name_ = 0;
    int generation_ = 0;
};

}  // namespace kv::viewer::rendering::gles20
