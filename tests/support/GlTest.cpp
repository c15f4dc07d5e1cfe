/*
 * Gives each test a fresh headless context and turns GL errors into test failures. makeContext
 * creates the context, hooks up debug output and registers it with the engine, in that order.
 * Debug messages gather in one process-wide list until expectNoGlErrors empties it along with
 * glGetError. That check has to run while the context still exists, so both TearDown and
 * loseContext begin with it. The remaining helpers read, save and compare pixels.
 */
#include "support/GlTest.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <mutex>
#include <sstream>

#include "render/gl/GlContext.h"
#include "support/Paths.h"

// llvmpipe frees its fences after a lock-free check that the thread sanitizer cannot follow, and
// hands their memory to the next object: reports inside Mesa say nothing about our code.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): its name is given
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() {
    // The thread sanitizer's runtime looks this function up by name, hence the default visibility;
    // the entry silences race reports that involve this library and no others.
    return "race:swrast_dri.so\n";
}

namespace kv::test {
namespace {

std::mutex errorMutex;
std::vector<std::string> debugErrors;

// Compile failures come with their program's log; a test that breaks a shader expects them.
void GL_APIENTRY collectDebugMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei,
                                     const GLchar* message, const void*) {
    if (source == GL_DEBUG_SOURCE_SHADER_COMPILER_KHR) return;
    // Errors pass at any severity and high severity passes for any type; a medium performance
    // warning is dropped.
    if (type != GL_DEBUG_TYPE_ERROR_KHR && severity != GL_DEBUG_SEVERITY_HIGH_KHR) return;
    const std::lock_guard lock(errorMutex);
    debugErrors.emplace_back(message);
}

void installDebugOutput() {
    if (!host::HeadlessGl::hasExtension("GL_KHR_debug")) return;
    const auto setCallback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(
        eglGetProcAddress("glDebugMessageCallbackKHR"));
    if (!setCallback) return;
    glEnable(GL_DEBUG_OUTPUT_KHR);
    // Synchronous output runs the callback before the failing GL call returns, so the message is
    // in the list by the time a check reads it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    setCallback(collectDebugMessage, nullptr);
}

std::vector<std::string> takeDebugErrors() {
    const std::lock_guard lock(errorMutex);
    std::vector<std::string> taken;
    // Swapping under the lock empties the list in the same step, so a message is reported once.
    taken.swap(debugErrors);
    return taken;
}

std::unique_ptr<host::HeadlessGl> makeContext() {
    auto gl = host::HeadlessGl::create(host::HeadlessGl::versionFromEnvironment(), GlTest::kSize,
                                       GlTest::kSize);
    if (gl) {
        installDebugOutput();
        viewer::rendering::gles20::GlContext::contextCreated();
    }
    return gl;
}

}  // namespace

void GlTest::SetUp() {
    gl_ = makeContext();
    // A failed assertion here skips the test body, but TearDown still runs, which is why it tests
    // `gl_` for null.
    ASSERT_TRUE(gl_) << "no headless OpenGL ES context";
    glViewport(0, 0, kSize, kSize);
}

void GlTest::TearDown() {
    if (!gl_) return;
    expectNoGlErrors();
    viewer::rendering::gles20::GlContext::contextDestroyed();
    gl_.reset();
}

void GlTest::loseContext(bool retire) {
    expectNoGlErrors();
    if (retire) viewer::rendering::gles20::GlContext::contextDestroyed();
    // Freed explicitly first: the assignment alone would build the new context before destroying
    // the old one.
    gl_.reset();
    gl_ = makeContext();
    // On failure this returns from loseContext only; the calling test goes on with a null `gl_`.
    ASSERT_TRUE(gl_) << "no second headless OpenGL ES context";
    glViewport(0, 0, kSize, kSize);
}

void GlTest::expectNoGlErrors() {
    // One call returns and clears one error, and several can be pending, so it asks until none is
    // left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ADD_FAILURE() << "glGetError: 0x" << std::hex << error;
    }
    for (const std::string& message : takeDebugErrors()) ADD_FAILURE() << "GL: " << message;
}

std::array<int, 4> GlTest::pixel(const util::Image& image, int x, int y) {
    // Four bytes a pixel, row after row: in a picture 64 wide, (2, 1) starts at (64 + 2) * 4 =
    // 264. The coordinates must lie inside the picture.
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

std::string GlTest::savePicture(const util::Image& image, const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
    for (char& c : name) {
        // Parameterized tests have slashes in their names, which would otherwise be read as
        // folders.
        if (c == '/') c = '_';
    }
    // The version in the name keeps runs under ES 2 and ES 3 from overwriting each other's
    // pictures.
    std::string path = outputPath(
        name + (host::HeadlessGl::versionFromEnvironment() == 2 ? ".es2" : ".es3") + ".png");
    host::HeadlessGl::writePng(image, path);
    return path;
}

::testing::AssertionResult pixelNear(const std::array<int, 4>& actual,
                                     const std::array<int, 4>& expected, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        // The bound is inclusive: with tolerance 2, an expected 100 accepts 98 to 102.
        if (std::abs(actual[c] - expected[c]) > tolerance) {
            std::ostringstream text;
            text << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                 << actual[3] << ") is not within " << tolerance << " of (" << expected[0] << ", "
                 << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

std::array<int, 4> toBytes(float r, float g, float b, float a) {
    const auto byte = [](float v) {
        // Clamped before scaling, then rounded to nearest: 0.5 gives 127.5 and so 128, and 1.2
        // gives 255.
        return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    };
    return {byte(r), byte(g), byte(b), byte(a)};
}

}  // namespace kv::test
