/*
 * Makes OpenGL ES contexts that draw to off-screen pbuffers through Mesa's surfaceless EGL
 * platform, and reads their pixels back as images. Creation first settles the version and the
 * display for the whole process, then picks a configuration, makes the surface and the context,
 * and leaves the context current on the calling thread. The display and the version are shared by
 * all contexts and set under one mutex, while a surface and its context belong to one object,
 * whose destructor frees them. Pixel reads and extension queries act on whichever context the
 * thread has current.
 */
#include "HeadlessGl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace kv::host {
namespace {

/// The display lives as long as the process: terminating it leaks inside Mesa, and contexts of
/// later tests want it again.
EGLDisplay display = EGL_NO_DISPLAY;
int processVersion = 0;  ///< The major version of this process's contexts, 0 before the first.
std::mutex displayMutex;

bool initialiseDisplay(int majorVersion) {
    const std::lock_guard lock(displayMutex);
    // The first call fixes the version: after a call for 3, a call for 2 stops here, because the
    // overrides below would come too late for Mesa to read them.
    if (processVersion != 0 && processVersion != majorVersion) {
        std::fprintf(stderr, "HeadlessGl: this process already has OpenGL ES %d contexts\n",
                     processVersion);
        return false;
    }
    if (processVersion == 0 && majorVersion == 2) {
        // Read by Mesa at its first context; without the second, some 3.0 features remain.
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_ES3_compatibility", 1);
    }
    processVersion = majorVersion;
    if (display != EGL_NO_DISPLAY) return true;

    // The call belongs to an EGL extension, so it is looked up at run time rather than linked.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    EGLDisplay candidate =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) return false;
    display = candidate;
    return true;
}

}  // namespace

// Has no destructor of its own: until a HeadlessGl owns the handles, `create` must free them by
// hand.
struct HeadlessGl::Handles {
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

std::unique_ptr<HeadlessGl> HeadlessGl::create(int majorVersion, int width, int height) {
    if (!initialiseDisplay(majorVersion)) {
        std::fprintf(stderr, "HeadlessGl: no surfaceless EGL display\n");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       majorVersion >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The sizes are minimums, and only the first match is taken. A count of 0 is a successful call
    // without a match, hence the second test.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "HeadlessGl: no RGBA8, depth 24, stencil 8 configuration\n");
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    handles->surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // The bound API is a setting of the thread and decides which kind of context eglCreateContext
    // makes, so it is set first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, majorVersion,
                                        EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    handles->context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (handles->surface == EGL_NO_SURFACE || handles->context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "HeadlessGl: no OpenGL ES %d context (EGL error 0x%x)\n", majorVersion,
                     eglGetError());
        // Either half may have succeeded alone, so each is freed only if it exists.
        if (handles->context != EGL_NO_CONTEXT) eglDestroyContext(display, handles->context);
        if (handles->surface != EGL_NO_SURFACE) eglDestroySurface(display, handles->surface);
        return nullptr;
    }
    std::unique_ptr<HeadlessGl> gl(new HeadlessGl(std::move(handles), majorVersion, width, height));
    // From here the object owns both handles, so its destructor frees them when this fails.
    if (!gl->makeCurrent()) return nullptr;
    return gl;
}

int HeadlessGl::versionFromEnvironment() {
    const char* value = std::getenv("KV_GLES");
    // Only exactly "2" selects version 2; "2.0" or an empty value gives 3.
    return value && std::strcmp(value, "2") == 0 ? 2 : 3;
}

HeadlessGl::HeadlessGl(std::unique_ptr<Handles> handles, int majorVersion, int width, int height)
    : handles_(std::move(handles)), majorVersion_(majorVersion), width_(width), height_(height) {}

HeadlessGl::~HeadlessGl() {
    // Only a context that is current on this thread is finished and unbound. Destroying a context
    // that is still current would merely mark it for deletion later.
    if (eglGetCurrentContext() == handles_->context) {
        // Lets the rasteriser's threads finish with the context's memory before it is freed.
        glFinish();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, handles_->context);
    eglDestroySurface(display, handles_->surface);
}

// Binds the surface for both drawing and reading. It fails while the context is current on another
// thread.
bool HeadlessGl::makeCurrent() {
    return eglMakeCurrent(display, handles_->surface, handles_->surface, handles_->context);
}

bool HeadlessGl::hasExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // A match counts only as a whole word: "GL_OES_depth" is passed over inside
        // "GL_OES_depth24", and the search goes on one character further.
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

util::Image HeadlessGl::readPixels(int x, int y, int width, int height) {
    util::Image image(width, height, 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows must be packed without gaps for the copy below. With an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12. The caller's setting is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(image.pixels.size());
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        // OpenGL returns the bottom row first, so the rows are reversed: with a height of 3, row 0
        // of the image comes from row 2 of the read.
        std::memcpy(image.pixels.data() + row * r, bottomUp.data() + row * (height - 1 - r), row);
    }
    return image;
}

bool HeadlessGl::writePng(const util::Image& image, const std::string& path) {
    const std::vector<uint8_t> png = image.encodePng();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && file.good();
}

}  // namespace kv::host
