/*
 * Exercises the wrappers that own GL names, from creation through use to deletion. A wrapper
 * deletes its name only in the context that made it; one that dies on another thread leaves the
 * name as an orphan until deleteOrphans runs on the GL thread. The other tests cover uploads from
 * models and pictures, what is logged when a texture, program or framebuffer fails, and drawing a
 * full-screen quad into an offscreen target. Several of them read GL state straight after a
 * constructor and so rely on the new object being left bound.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "foundation/Image.h"
#include "foundation/TextureLimits.h"
#include "models/gltf/GlTF.h"
#include "models/gltf/PictureDecoding.h"
#include "render/gl/Buffer.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/FullScreenQuad.h"
#include "render/gl/GlContext.h"
#include "render/gl/OffscreenTarget.h"
#include "render/gl/Program.h"
#include "render/gl/Texture.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

namespace kv::viewer::rendering::gles20 {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The smallest program that links: it passes positions through and paints white, so a drawn pixel
// stands out from a black clear.
constexpr char kVertex[] = R"(#version 100
attribute vec4 aPosition;
void main() { gl_Position = aPosition; })";
constexpr char kFragment[] = R"(#version 100
precision mediump float;
void main() { gl_FragColor = vec4(1.0); })";

// Builds a model's texture the way a loaded one arrives: the picture is encoded as PNG and then
// decoded by preparePicture. That step follows the current context's limits, so the decoded sides
// may differ from those of the image passed in.
std::shared_ptr<gltf::Texture> pictureTexture(const util::Image& image, int minFilter) {
    auto picture = std::make_shared<gltf::Image>();
    picture->data = image.encodePng();
    picture->decoded = gltf::preparePicture(picture->data.data(), picture->data.size(), "a test");
    auto sampler = std::make_shared<gltf::Sampler>();
    sampler->minFilter = minFilter;
    auto texture = std::make_shared<gltf::Texture>();
    texture->source = picture;
    texture->sampler = sampler;
    return texture;
}

std::vector<uint8_t> bytesOf(const std::vector<float>& floats) {
    std::vector<uint8_t> bytes(floats.size() * sizeof(float));
    std::memcpy(bytes.data(), floats.data(), bytes.size());
    return bytes;
}

class GlObject : public test::GlTest {};

// Every kind of wrapper, made in one context and dropped in the next, must leave alone the object
// that the new context gave the same name.
TEST_F(GlObject, NamesOfALostContextAreNotDeletedInTheNextOne) {
    auto buffer =
        std::make_shared<Buffer>(GL_ARRAY_BUFFER, std::vector<float>{1, 2, 3}, GL_STATIC_DRAW);
    auto texture = std::make_shared<Texture>(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    auto framebuffer = std::make_shared<Framebuffer>();
    auto program = std::make_shared<Program>(kVertex, kFragment);
    ASSERT_TRUE(program->isLinked());
    // Held to the end, so that its address cannot be reused and the comparison with the new
    // default means something.
    const auto oldDefault = Texture::getDefault();

    loseContext();
    const Buffer newBuffer(GL_ARRAY_BUFFER, std::vector<float>{4, 5}, GL_STATIC_DRAW);
    const Texture newTexture(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    const Framebuffer newFramebuffer;
    // A framebuffer name counts as a framebuffer for glIsFramebuffer only once it has been bound,
    // so without this the check below would fail for the wrong reason.
    newFramebuffer.bind();
    Framebuffer::getDefault()->bind();
    const Program newProgram(kVertex, kFragment);
    const auto newDefault = Texture::getDefault();
    // If the names differed, a wrong deletion would hit nothing and the test would pass without
    // proving anything.
    ASSERT_EQ(newBuffer.name(), buffer->name()) << "the test needs the names to collide";

    // The old wrappers die while the new context is current, which is the moment when a deletion
    // by name would hit the new objects.
    buffer.reset();
    texture.reset();
    framebuffer.reset();
    program.reset();
    EXPECT_TRUE(glIsBuffer(newBuffer.name()));
    EXPECT_TRUE(glIsTexture(newTexture.name()));
    EXPECT_TRUE(glIsFramebuffer(newFramebuffer.name()));
    EXPECT_TRUE(glIsProgram(newProgram.name()));
    // The white texture is made again for the new context.
    EXPECT_NE(newDefault, oldDefault);
    EXPECT_EQ(newDefault->generation(), GlContext::generation());
    EXPECT_TRUE(glIsTexture(newDefault->name()));
}

// The name is kept outside the block, so that it can still be asked about after the wrapper is
// gone.
TEST_F(GlObject, DeletesItsNameOnceWhileItsContextLives) {
    GLuint name = 0;
    {
        const Buffer buffer(GL_ARRAY_BUFFER, std::vector<float>{1}, GL_STATIC_DRAW);
        name = buffer.name();
        EXPECT_TRUE(glIsBuffer(name));
    }
    EXPECT_FALSE(glIsBuffer(name));
}

// The dying wrapper must not call GL itself; its name stays valid until the GL thread collects the
// orphans.
TEST_F(GlObject, AWrapperDyingOnAnotherThreadLeavesItsNameToTheGlThread) {
    auto texture = std::make_shared<Texture>(2, 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    const GLuint name = texture->name();
    // The other thread has no current context: a GL call there would be lost or crash.
    std::thread([dying = std::move(texture)]() mutable { dying.reset(); }).join();
    EXPECT_TRUE(glIsTexture(name));
    GlName::deleteOrphans();
    EXPECT_FALSE(glIsTexture(name));
}

// The count stands for names that still take room in a context: held, or waiting as orphans
// until the GL thread deletes them; a name abandoned with its context counts no more.
TEST_F(GlObject, CountsTheNamesStillHeld) {
    // Counted relative to the start, since names made before this test may still be alive.
    const long before = GlName::liveCount();
    auto buffer =
        std::make_shared<Buffer>(GL_ARRAY_BUFFER, std::vector<float>{1, 2}, GL_STATIC_DRAW);
    auto texture = std::make_shared<Texture>(2, 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    EXPECT_EQ(GlName::liveCount(), before + 2);
    std::thread([dying = std::move(texture)]() mutable { dying.reset(); }).join();
    // The texture's wrapper is gone, but its name is an orphan and still takes room, so the count
    // has not moved yet.
    EXPECT_EQ(GlName::liveCount(), before + 2);
    GlName::deleteOrphans();
    EXPECT_EQ(GlName::liveCount(), before + 1);

    auto orphaned =
        std::make_shared<Buffer>(GL_ARRAY_BUFFER, std::vector<float>{3}, GL_STATIC_DRAW);
    std::thread([dying = std::move(orphaned)]() mutable { dying.reset(); }).join();
    loseContext(false);  // the orphan's context is gone before the GL thread came to it
    // At this point the first buffer is the last wrapper left. Its context is gone, so its name is
    // abandoned rather than deleted, and with the lost orphan the count is back at the start.
    buffer.reset();
    EXPECT_EQ(GlName::liveCount(), before);
}

TEST_F(GlObject, UploadsABufferViewWhateverItsTarget) {
    auto data = std::make_shared<gltf::Buffer>();
    // Five floats make 20 bytes. The offset of 4 and the length of 12 below pick out 1, 2 and 3,
    // and the nines on both sides are not part of the view.
    data->data = bytesOf({9, 1, 2, 3, 9});
    auto view = std::make_shared<gltf::BufferView>();
    view->buffer = data;
    view->byteOffset = 4;
    view->byteLength = 12;
    view->target = gltf::kElementArrayBuffer;  // wrong: these are vertices
    const Buffer buffer(*view, GL_STATIC_DRAW);
    EXPECT_EQ(buffer.byteCount(), 12u);
    buffer.bind(GL_ARRAY_BUFFER);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 12);

    const test::LogCapture log;
    // Offset 4 plus 20 bytes ends at 24, past the 20 bytes there are. The upload must then be
    // refused as a whole, with a byte count of 0, and not cut short.
    view->byteLength = 20;  // beyond the buffer's data
    const Buffer outside(*view, GL_STATIC_DRAW);
    EXPECT_EQ(outside.byteCount(), 0u);
    EXPECT_THAT(log.texts(), Contains(HasSubstr("does not lie inside its buffer")));
}

TEST_F(GlObject, BringsPicturesToPowersOfTwoOnlyWithoutOpenGlEs3) {
    const auto image = std::make_shared<util::Image>(300, 200, util::Vec4(1, 0, 0, 1));
    // The image was made with four channels. Setting three and shrinking the pixels to 300 * 200 *
    // 3 bytes keeps the two consistent, which the upload as RGB depends on.
    image->channels = 3;
    image->pixels.resize(size_t{300} * 200 * 3);
    const Texture texture(image);
    // Below OpenGL ES 3.0 both sides end at 256: 300 goes down and 200 goes up.
    EXPECT_EQ(texture.width(), isEs3() ? 300 : 256);
    EXPECT_EQ(texture.height(), isEs3() ? 200 : 256);
    EXPECT_EQ(texture.format(), static_cast<GLenum>(GL_RGB));
    EXPECT_FALSE(texture.hasAlpha());
}

// A registered context tells the decoding threads what it takes, so that a model's picture comes
// to the GL thread at its final sides (powers of two below OpenGL ES 3.0, for the mipmaps) and is
// uploaded as it is.
TEST_F(GlObject, PicturesDecodedForTheContextUploadAsTheyAre) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    EXPECT_EQ(util::TextureLimits::current().maxSide, maxSide);
    // Captures from here on, so the empty log at the end covers both the decoding and the upload.
    const test::LogCapture log(util::LogLevel::Warning);
    const auto picture =
        pictureTexture(util::Image(300, 200, util::Vec4(1, 0, 0, 1)), GL_LINEAR_MIPMAP_LINEAR);
    // Stops here if the decoding failed, since the next lines read through the pointer.
    ASSERT_TRUE(picture->source->decoded);
    EXPECT_EQ(picture->source->decoded->width, isEs3() ? 300 : 256);
    EXPECT_EQ(picture->source->decoded->height, isEs3() ? 200 : 256);
    const Texture texture(picture);
    EXPECT_EQ(texture.width(), isEs3() ? 300 : 256);
    EXPECT_EQ(texture.height(), isEs3() ? 200 : 256);
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(GlObject, TakesTheFormatFromTheChannels) {
    const util::Image rgba(4, 4, util::Vec4(1, 1, 1, 0.5f));
    const Texture fourChannels(pictureTexture(rgba, GL_LINEAR));
    EXPECT_EQ(fourChannels.format(), static_cast<GLenum>(GL_RGBA));
    EXPECT_TRUE(fourChannels.hasAlpha());

    util::Image greyAlpha(4, 4, 2);
    const Texture twoChannels(pictureTexture(greyAlpha, GL_NEAREST_MIPMAP_LINEAR));
    EXPECT_EQ(twoChannels.format(), static_cast<GLenum>(GL_LUMINANCE_ALPHA));
    // False is expected although the format carries an alpha channel, so hasAlpha does not simply
    // follow the format.
    EXPECT_FALSE(twoChannels.hasAlpha());
    GLint minFilter = 0;
    // Reads the texture that is bound, which is the one just constructed.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
}

// Three ways to fail: no texture at all, a texture without a picture, and bytes that no decoder
// can read. Each must leave the name at 0 and log exactly one line, in the order of construction.
TEST_F(GlObject, LogsTexturesThatCannotBeMade) {
    const test::LogCapture log;
    const Texture none(std::shared_ptr<gltf::Texture>{});
    const Texture withoutPicture(std::make_shared<gltf::Texture>());
    auto garbage = std::make_shared<gltf::Texture>();
    garbage->source = std::make_shared<gltf::Image>();
    garbage->source->data = {1, 2, 3};
    const Texture undecodable(garbage);
    EXPECT_EQ(none.name() + withoutPicture.name() + undecodable.name(), 0u);
    std::vector<std::string> texts;
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.tag, "Texture");
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "passed texture is null", "texture does not contain bufferview",
                         "Tried to create a texture with an invalid image!!!"}));
}

// A second compile must report success, warn and keep the program, whereas new sources replace it.
TEST_F(GlObject, ProgramsLogFailuresAndIgnoreASecondCompile) {
    {
        const test::LogCapture log(util::LogLevel::Warning);
        Program program(kVertex, kFragment);
        EXPECT_TRUE(program.compile());
        EXPECT_THAT(log.texts(),
                    Contains("Called compile on already compiled shader program. Ignored"));
        const GLuint first = program.name();
        EXPECT_TRUE(program.setSources(kVertex, kFragment));
        EXPECT_TRUE(program.isLinked());
        // After new sources the old program must be gone. GL may hand its name to the new one, so
        // a name still in use is fine only if it is the current one.
        EXPECT_FALSE(glIsProgram(first) && first != program.name());
    }
    const test::LogCapture log;
    const Program broken(kVertex, "#version 100\nvoid main() { undefined(); }");
    EXPECT_FALSE(broken.isLinked());
    // One failure gives two entries: the first holds the shader's source, the second the
    // compiler's message.
    ASSERT_EQ(log.texts().size(), 2u);
    EXPECT_THAT(log.texts()[0], HasSubstr("Failed to compile fragment shader: #version 100"));
    EXPECT_THAT(log.texts()[1], HasSubstr("Error message: "));
    // With no program bound, later draws cannot go on with the one that was in use before.
    broken.use();  // binds no program
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(GlObject, FramebufferSlotsAndStatus) {
    Framebuffer framebuffer;
    framebuffer.bind();
    auto colour = std::make_shared<Texture>(8, 8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    {
        const test::LogCapture log;
        // Nothing is attached yet, so the framebuffer is incomplete and the status must be logged
        // by name.
        EXPECT_FALSE(Framebuffer::checkStatus());
        EXPECT_EQ(log.texts(),
                  std::vector<std::string>{"Framebuffer status: INCOMPLETE_MISSING_ATTACHMENT"});
    }
    framebuffer.attachColorTexture(colour, 0);
    const test::LogCapture log;
    EXPECT_TRUE(Framebuffer::checkStatus());
    EXPECT_THAT(log.texts(), IsEmpty());
    Framebuffer::getDefault()->bind();

    Framebuffer unbound;
    unbound.bind();
    // OpenGL ES 2.0 guarantees only one colour attachment, so slot 2 is tried on 3.0 and later.
    if (isEs3()) {
        // Filling slot 2 first makes the list three long, with the slots before it left empty.
        unbound.attachColorTexture(colour, 2);
        ASSERT_EQ(unbound.colorTextures().size(), 3u);
        EXPECT_FALSE(unbound.colorTextures()[0]);
        EXPECT_EQ(unbound.colorTextures()[2], colour);
    }
    Framebuffer::getDefault()->bind();
}

// OpenGL ES 2.0 has no depth-stencil attachment point: the texture goes on as depth and stencil,
// and the stencil must then work.
TEST_F(GlObject, OffscreenTargetsHaveAWorkingStencilOnEveryVersion) {
    const OffscreenTarget target(8, 8);
    ASSERT_TRUE(target.isComplete());
    // Asks the bound framebuffer, which is the new target's.
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(stencilBits, 8);

    // Mark the left half in the stencil, then draw the quad only where it is marked.
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scissor limits clears too, so the second stencil clear writes 1 only in columns 0 to 3
    // and the rest keeps 0.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 8);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Puts the clear value back, as it would otherwise apply to later stencil clears.
    glClearStencil(0);
    const Program program(kVertex, kFragment);
    program.use();
    const FullScreenQuad quad;
    glEnable(GL_STENCIL_TEST);
    // Only pixels whose stencil is 1 pass: column 1 turns white and column 6 keeps the black of
    // the clear. Without a working stencil buffer both would be white.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    // The program has no texture coordinates, which -1 stands for.
    quad.draw(program.attributeLocation("aPosition"), -1);
    glDisable(GL_STENCIL_TEST);
    const util::Image picture = host::HeadlessGl::readPixels(0, 0, 8, 8);
    EXPECT_TRUE(test::pixelNear(pixel(picture, 1, 4), {255, 255, 255, 255}, 0));
    EXPECT_TRUE(test::pixelNear(pixel(picture, 6, 4), {0, 0, 0, 255}, 0));
    // The target is about to be destroyed and the viewport was that of an 8 by 8 picture, so both
    // go back to the default frame for later tests.
    Framebuffer::getDefault()->bind();
    glViewport(0, 0, kSize, kSize);
}

// Writes the texture coordinates out as red and green, so one read-back shows both the coverage
// and the orientation. Blue is 1 in the clear and 0 in the quad, so a pixel the quad missed is
// told apart.
TEST_F(GlObject, TheFullScreenQuadCoversTheViewportWithItsTextureCoordinates) {
    const Program program(R"(#version 100
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;
void main() { vTexCoord = aTexCoord; gl_Position = aPosition; })",
                          R"(#version 100
precision mediump float;
varying vec2 vTexCoord;
void main() { gl_FragColor = vec4(vTexCoord, 0.0, 1.0); })");
    program.use();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FullScreenQuad().draw(program.attributeLocation("aPosition"),
                          program.attributeLocation("aTexCoord"));
    const util::Image picture = readPixels();
    // Rows come from the top: the first row has v near 1.
    const auto uv = [](int x, int y) {
        // Coordinates are taken at pixel centres, hence the half: the left column has u = 0.5 /
        // kSize, not 0.
        return test::toBytes((x + 0.5f) / kSize, 1 - (y + 0.5f) / kSize, 0);
    };
    // The two corners lie on the picture's diagonal, where exchanging x and y changes nothing. The
    // third point is off it and would show such a swap.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{kSize - 1, kSize - 1}, std::pair{40, 9}}) {
        EXPECT_TRUE(test::pixelNear(pixel(picture, x, y), uv(x, y), 1)) << x << ", " << y;
    }
}

}  // namespace
}  // namespace kv::viewer::rendering::gles20
