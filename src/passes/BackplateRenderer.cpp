/*
 * Draws the backplate picture, either flat on a full-screen quad or as a panorama on the inside of
 * a sphere. The picture, its type and its visibility arrive under the mutex, while the programs,
 * buffers and texture belong to the GL thread. Each draw asks for the texture first, which uploads
 * the held picture when it is new or the context has changed, and then hands over to the flat or
 * the panorama path. initGL has to run in a context before anything is drawn there.
 */
#include "passes/BackplateRenderer.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "foundation/Image.h"
#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {
namespace {

using gles20::GlContext;

/// Steps of the panorama sphere in latitude and longitude; its vertices are x, y, z, u and v.
constexpr int kSphereSteps = 16;
constexpr int kSphereFloatsPerVertex = 5;
constexpr int kSphereStride = kSphereFloatsPerVertex * sizeof(float);
constexpr int kSphereTexCoordOffset = 3 * sizeof(float);

/// The unit sphere as plain triangles of (x, y, z, u, v), wound counter-clockwise seen from its
/// centre: latitude from the top pole down, longitude all the way round, the picture's u running
/// against the longitude so that it reads the right way from inside.
std::vector<float> sphereVertices() {
    // One column more than there are steps: the first and last columns share their positions but
    // have u = 1 and u = 0, so the picture's seam does not interpolate backwards across a whole
    // sector.
    constexpr int columns = kSphereSteps + 1;
    std::vector<float> grid;
    grid.reserve(size_t{columns} * columns * kSphereFloatsPerVertex);
    for (int i = 0; i <= kSphereSteps; ++i) {
        const auto theta = static_cast<float>(i * util::kPi / kSphereSteps);
        for (int j = 0; j <= kSphereSteps; ++j) {
            const auto phi = static_cast<float>(2 * j * util::kPi / kSphereSteps);
            // Row i = 0 lies at the top pole, y = 1, with v = 0; row 16 lies at the bottom pole
            // with v = 1. At j = 4 the longitude is 90 degrees, the direction is +x at the
            // equator, and u = 0.75.
            grid.insert(
                grid.end(),
                {std::sin(phi) * std::sin(theta), std::cos(theta), std::cos(phi) * std::sin(theta),
                 1 - static_cast<float>(j) / kSphereSteps, static_cast<float>(i) / kSphereSteps});
        }
    }
    std::vector<float> vertices;
    vertices.reserve(size_t{kSphereSteps} * kSphereSteps * 6 * kSphereFloatsPerVertex);
    const auto corner = [&](int index) {
        const auto first = grid.begin() + ptrdiff_t{index} * kSphereFloatsPerVertex;
        vertices.insert(vertices.end(), first, first + kSphereFloatsPerVertex);
    };
    for (int i = 0; i < kSphereSteps; ++i) {
        for (int j = 0; j < kSphereSteps; ++j) {
            const int a = columns * i + j;
            // Two triangles per cell that share the edge from a + 1 to a + columns. The order of
            // the corners gives the winding seen from the centre; swapping any two would turn that
            // triangle's front outwards.
            for (const int index : {a, a + 1, a + columns, a + columns, a + 1, a + columns + 1}) {
                corner(index);
            }
        }
    }
    return vertices;
}

}  // namespace

BackplateRenderer::BackplateRenderer() = default;
BackplateRenderer::~BackplateRenderer() = default;

// Also serves a second context: each program, buffer and location is replaced, while the picture
// itself stays held in image_ and can be uploaded again.
void BackplateRenderer::initGL() {
    flatProgram_ = std::make_unique<gles20::Program>(passShaders::kBackplateFlatVert,
                                                     passShaders::kTextureFrag);
    flatTexture_ = flatProgram_->uniformLocation("uTexture");
    flatPosition_ = flatProgram_->attributeLocation("aPosition");
    flatTexCoord_ = flatProgram_->attributeLocation("aTexCoord");
    frame_ = flatProgram_->uniformLocation("uFrame");
    panoramaProgram_ = std::make_shared<gles20::Program>(passShaders::kBackplatePanoramaVert,
                                                         passShaders::kTextureFrag);
    panoramaPosition_ = panoramaProgram_->attributeLocation("aPosition");
    panoramaTexCoord_ = panoramaProgram_->attributeLocation("aTexCoord");
    matrix_ = panoramaProgram_->uniformLocation("uMatrix");
    quad_ = std::make_unique<gles20::FullScreenQuad>();
    const std::vector<float> sphere = sphereVertices();
    sphere_ = std::make_unique<gles20::Buffer>(GL_ARRAY_BUFFER, sphere, GL_STATIC_DRAW);
    // 16 x 16 cells of 6 vertices are 7680 floats, and 7680 / 5 = 1536 vertices.
    sphereVertexCount_ = static_cast<int>(sphere.size() / kSphereFloatsPerVertex);
    generation_ = GlContext::generation();
    // The texture of an earlier context is gone with it.
    texture_.reset();
    // image_ and uploadPending_ are shared with setImage, which may run on another thread at this
    // moment.
    const std::lock_guard lock(mutex_);
    uploadPending_ = image_ != nullptr;
}

void BackplateRenderer::setImage(const std::shared_ptr<util::Image>& image,
                                 const BackplateType& type) {
    const std::lock_guard lock(mutex_);
    image_ = image;
    type_ = type;
    // Just a flag: the old texture must be released on the GL thread, so texture() does it.
    uploadPending_ = true;
}

void BackplateRenderer::setVisible(bool visible) {
    const std::lock_guard lock(mutex_);
    visible_ = visible;
}

bool BackplateRenderer::isVisible() const {
    const std::lock_guard lock(mutex_);
    return visible_;
}

void BackplateRenderer::setViewport(int width, int height) {
    viewportWidth_ = width;
    viewportHeight_ = height;
}

void BackplateRenderer::setFrame(float width, float height) {
    hasFrame_ = true;
    frameWidth_ = width;
    frameHeight_ = height;
}

void BackplateRenderer::clearFrame() {
    hasFrame_ = false;
}

// Decides under the lock what has to happen, then uploads outside it from its own reference to the
// picture, so setImage does not wait for an upload. A picture set meanwhile raises uploadPending_
// again and is taken up by the next visible draw. `type` is written only when the backplate is
// visible.
const gles20::Texture* BackplateRenderer::texture(BackplateType& type) {
    std::shared_ptr<util::Image> image;
    {
        const std::lock_guard lock(mutex_);
        // Leaves before uploadPending_ is cleared, so a picture set while hidden is still uploaded
        // once it is shown.
        if (!visible_) return nullptr;
        type = type_;
        if (uploadPending_) {
            texture_.reset();
            uploadPending_ = false;
        }
        if (texture_ && GlContext::isCurrent(texture_->generation())) return texture_.get();
        image = image_;
    }
    // Drops a texture of another context, and frees the old one before its successor takes memory.
    texture_.reset();
    if (!image || !image->valid) return nullptr;
    // The wrap modes below act on whichever texture is bound, so they rely on the constructor
    // leaving the new one bound.
    texture_ = std::make_unique<gles20::Texture>(image);
    // Beyond a fitted frame the picture repeats, mirrored.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    return texture_.get();
}

// The generation check and the texture lookup come before the state changes, so a draw with
// nothing to show leaves the depth state as it was.
void BackplateRenderer::draw(const std::shared_ptr<scenegraph::Camera>& camera) {
    if (!GlContext::isCurrent(generation_)) return;
    BackplateType type = BackplateType::Flat;
    const gles20::Texture* picture = texture(type);
    if (!picture) return;

    glActiveTexture(GL_TEXTURE0);
    picture->bind();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // A type that is neither of the two falls through, and the state is still restored below.
    if (type == BackplateType::Panorama) {
        drawPanorama(*camera);
    } else if (type == BackplateType::Flat) {
        drawFlat();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void BackplateRenderer::drawPanorama(const scenegraph::Camera& camera) {
    panoramaProgram_->use();
    sphere_->bind();
    enableFloats(panoramaPosition_, 3, kSphereStride, 0);
    enableFloats(panoramaTexCoord_, 2, kSphereStride, kSphereTexCoordOffset);
    // Only the camera's turn acts on the sphere, never where it stands.
    const util::Mat4 rotation(camera.view.linear());
    // The rotation acts first, then the projection. With the translation left out, moving the
    // camera leaves the picture in place.
    const util::Mat4 matrix = camera.projection * rotation;
    glUniformMatrix4fv(matrix_, 1, GL_FALSE, matrix.data());
    glDrawArrays(GL_TRIANGLES, 0, sphereVertexCount_);
    disableArray(panoramaPosition_);
    disableArray(panoramaTexCoord_);
}

void BackplateRenderer::drawFlat() {
    flatProgram_->use();
    // The viewport must be positive because it is divided by below. A frame of 960 x 1080 in a
    // viewport of 1920 x 1080 gives (0.5, 1); without a frame, (1, 1) stands for the whole
    // viewport.
    const bool fitted = hasFrame_ && viewportWidth_ > 0 && viewportHeight_ > 0;
    glUniform2f(frame_, fitted ? frameWidth_ / static_cast<float>(viewportWidth_) : 1,
                fitted ? frameHeight_ / static_cast<float>(viewportHeight_) : 1);
    glUniform1i(flatTexture_, 0);
    quad_->draw(flatPosition_, flatTexCoord_);
}

}  // namespace kv::viewer::rendering
