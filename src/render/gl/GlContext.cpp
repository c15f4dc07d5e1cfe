#include "render/gl/GlContext.h"

#include <EGL/egl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LogMessage.h"
#include "foundation/TextureLimits.h"

namespace kv::viewer::rendering::gles20 {

#define KV_DEFINE_GLES3_POINTER(type, name) type name = nullptr;
KV_GLES3_FUNCTIONS(KV_DEFINE_GLES3_POINTER)
#undef KV_DEFINE_GLES3_POINTER

namespace {

/// What the version text of an OpenGL ES context starts with, before its major and minor version.
constexpr std::string_view kVersionPrefix = "OpenGL ES ";

// Read by wrappers that die on any thread, so atomic; written on the GL thread only.
std::atomic<int> recordedMajor{2};
std::atomic<int> recordedMinor{0};
std::atomic<int> generationCounter{0};
std::atomic<int> recordedMaxTextureSide{util::TextureLimits::kDefaultMaxSide};
std::atomic<int> currentGeneration{0};
std::atomic<std::thread::id> glThread{};

struct Orphan {
    GlKind kind;
    GLuint name;
    int generation;
};

std::mutex orphanMutex;
std::vector<Orphan> orphans;
/// Names held by a `GlName` or waiting in `orphans`.
std::atomic<long> liveNames{0};

void deleteName(GlKind kind, GLuint name) {
    switch (kind) {
    case GlKind::Buffer: glDeleteBuffers(1, &name); break;
    case GlKind::Texture: glDeleteTextures(1, &name); break;
    case GlKind::Framebuffer: glDeleteFramebuffers(1, &name); break;
    case GlKind::Program: glDeleteProgram(name); break;
    case GlKind::Shader: glDeleteShader(name); break;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void GlContext::contextCreated() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0) recordedMaxTextureSide = maxSide;
    contextCreated(text ? std::string_view(text) : std::string_view());
}

void GlContext::contextCreated(std::string_view versionText) {
    // A text cut short after the prefix keeps the previous version rather than reading past it.
    if (versionText.size() > 12 && versionText.substr(0, kVersionPrefix.size()) == kVersionPrefix &&
        isDigit(versionText[10]) && isDigit(versionText[12])) {
        recordedMajor = versionText[10] - '0';
        recordedMinor = versionText[12] - '0';
    }
    if (recordedMajor >= 3) loadGles3EntryPoints();
    // Pictures decoded from now on are fitted to this context on the thread that decodes them.
    util::TextureLimits limits;
    limits.maxSide = recordedMaxTextureSide;
    limits.powerOfTwo = recordedMajor < 3;
    util::TextureLimits::setCurrent(limits);
    util::LogMessage(util::LogLevel::Debug)
        << "contextCreated with OpenGL ES version " << recordedMajor << "." << recordedMinor;

    {
        const std::lock_guard lock(orphanMutex);
        // Their context is gone, whether or not it was retired first.
        liveNames -= static_cast<long>(orphans.size());
        orphans.clear();
    }
    glThread = std::this_thread::get_id();
    currentGeneration = ++generationCounter;
}

void GlContext::contextDestroyed() {
    currentGeneration = 0;
}

int GlContext::generation() {
    return currentGeneration;
}

bool GlContext::isCurrent(int objectGeneration) {
    return objectGeneration != 0 && objectGeneration == currentGeneration &&
           glThread.load() == std::this_thread::get_id();
}

int GlContext::majorVersion() {
    return recordedMajor;
}

int GlContext::minorVersion() {
    return recordedMinor;
}

bool GlContext::isVersionAtLeast(int major, int minor) {
    return major < recordedMajor || (major == recordedMajor && minor <= recordedMinor);
}

bool GlContext::loadGles3EntryPoints() {
    bool complete = true;
    // A type in a cast cannot stand in parentheses.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define KV_FETCH_GLES3_POINTER(type, name)                   \
    name = reinterpret_cast<type>(eglGetProcAddress(#name)); \
    complete = complete && name != nullptr;
    // NOLINTEND(bugprone-macro-parentheses)
    KV_GLES3_FUNCTIONS(KV_FETCH_GLES3_POINTER)
#undef KV_FETCH_GLES3_POINTER
    return complete;
}

GlName::GlName(GlKind kind, GLuint name)
    : kind_(kind), name_(name), generation_(name ? GlContext::generation() : 0) {
    if (name_ != 0) ++liveNames;
}

GlName::GlName(GlName&& other) noexcept
    : kind_(other.kind_), name_(other.name_), generation_(other.generation_) {
    other.name_ = 0;
}

GlName& GlName::operator=(GlName&& other) noexcept {
    if (this != &other) {
        reset();
        kind_ = other.kind_;
        name_ = other.name_;
        generation_ = other.generation_;
        other.name_ = 0;
    }
    return *this;
}

void GlName::reset() {
    if (name_ == 0) return;
    if (GlContext::isCurrent(generation_)) {
        deleteName(kind_, name_);
        --liveNames;
    } else if (generation_ == GlContext::generation()) {
        const std::lock_guard lock(orphanMutex);
        orphans.push_back({kind_, name_, generation_});
    } else {
        --liveNames;  // abandoned with its context
    }
    name_ = 0;
}

void GlName::deleteOrphans() {
    std::vector<Orphan> taken;
    {
        const std::lock_guard lock(orphanMutex);
        if (orphans.empty()) return;
        taken.swap(orphans);
    }
    for (const Orphan& orphan : taken) {
        if (GlContext::isCurrent(orphan.generation)) deleteName(orphan.kind, orphan.name);
    }
    liveNames -= static_cast<long>(taken.size());
}

long GlName::liveCount() {
    return liveNames;
}

}  // namespace kv::viewer::rendering::gles20
