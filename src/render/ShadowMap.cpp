#include "render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include "foundation/LogMessage.h"
#include "render/RenderQueue.h"
#include "render/programs/ShadowShaderProgram.h"
#include "scene/Camera.h"
#include "scene/Light.h"

namespace kv::viewer::rendering {
namespace {

using util::BoundingBox;
using util::Mat4;
using util::Vec3;
using util::Vec4;

/// How far in front of the view camera the view-fitted map reaches, in metres.
constexpr float kNearViewDepth = 5;
/// Texels of border around the fitted box on each side.
constexpr int kBorderTexels = 2;
/// Below this extent a box side has no size to fit the map to.
constexpr float kMinExtent = 1e-4f;

/// The view of a light that looks from the origin along `direction`: rows s, u and -d.
Mat4 lightView(const Vec4& worldPosition) {
    Vec3 d = -worldPosition.xyz();
    // A light at the origin shines straight down.
    d = util::length(d) > 0 ? util::normalize(d) : Vec3(0, -1, 0);
    Vec3 side = util::cross(d, Vec3(0, 1, 0));
    // A vertical light has no side from the up axis; any horizontal one will do.
    if (util::length(side) < 1e-6f) side = util::cross(d, Vec3(0, 0, -1));
    const Vec3 s = util::normalize(side);
    const Vec3 u = util::cross(s, d);
    return Mat4(Vec4(s.x, u.x, -d.x, 0), Vec4(s.y, u.y, -d.y, 0), Vec4(s.z, u.z, -d.z, 0),
                Vec4(0, 0, 0, 1));
}

/// The scene box turned half around the y axis, in the light's frame.
BoundingBox sceneInLight(const BoundingBox& scene, const Mat4& view) {
    const Vec3 halfTurn(-1, 1, -1);
    BoundingBox world;
    world.extend(scene.min * halfTurn);
    world.extend(scene.max * halfTurn);
    return world.transformed(view);
}

/// The light-space box of the view frustum from its near plane to `kNearViewDepth` in front.
BoundingBox nearFrustum(const scenegraph::Camera& camera, const Mat4& view) {
    const Vec4 ahead = camera.projection * Vec4(0, 0, -kNearViewDepth, 1);
    const float z5 = ahead.z / ahead.w;
    const Mat4 toLight = view * camera.worldMatrix * Mat4::inverse(camera.projection);
    BoundingBox frustum;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            for (const float z : {-1.0f, z5}) {
                const Vec4 p = toLight * Vec4(x, y, z, 1);
                frustum.extend(p.xyz() / p.w);
            }
        }
    }
    return frustum;
}

/// Keeps `box` where it overlaps `frustum` across the map and on its far side; towards the light
/// it keeps the scene's extent, so that every occluder in front of the frustum stays inside.
BoundingBox fitToFrustum(const BoundingBox& box, const BoundingBox& frustum) {
    BoundingBox fitted;
    fitted.extend(Vec3(std::max(box.min.x, frustum.min.x), std::max(box.min.y, frustum.min.y),
                       std::max(box.min.z, frustum.min.z)));
    fitted.extend(
        Vec3(std::min(box.max.x, frustum.max.x), std::min(box.max.y, frustum.max.y), box.max.z));
    return fitted;
}

/// Gives every side of the box some extent, and replaces what is not finite, so that the
/// projection divides by no zero.
BoundingBox withExtent(BoundingBox box) {
    for (int axis = 0; axis < 3; ++axis) {
        float& low = box.min[axis];
        float& high = box.max[axis];
        if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
        if (!(high - low >= kMinExtent)) {
            const float centre = (low + high) / 2;
            low = centre - 0.5f;
            high = centre + 0.5f;
        }
    }
    return box;
}

}  // namespace

ShadowMap::ShadowMap(const std::shared_ptr<scenegraph::Light>& shadowLight, int requestedWidth,
                     int requestedHeight)
    : light(shadowLight),
      camera(std::make_shared<scenegraph::Camera>("camera")),
      program(std::make_shared<ShadowShaderProgram>()),
      width(requestedWidth),
      height(requestedHeight) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (width > maxSize || height > maxSize)) {
        width = std::min(width, maxSize);
        height = std::min(height, maxSize);
        util::LogMessage(util::LogLevel::Warning) << "ShadowMap size lowered to " << width << "x"
                                                  << height << " because of hardware limitations.";
    }
    depthTexture = std::make_shared<gles20::Texture>(
        width, height, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
    framebuffer = std::make_unique<gles20::Framebuffer>();
    framebuffer->bind();
    framebuffer->attachDepthTexture(depthTexture);
    if (!gles20::Framebuffer::checkStatus()) {
        // Some devices want a colour attachment beside the depth.
        framebuffer->attachColorTexture(std::make_shared<gles20::Texture>(
            width, height, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_NEAREST));
        gles20::Framebuffer::checkStatus();
    }
}

ShadowMap::~ShadowMap() = default;

void ShadowMap::render(const util::BoundingBox& scene,
                       const std::shared_ptr<scenegraph::Camera>& view,
                       const std::shared_ptr<RenderQueue>& queue) {
    const std::shared_ptr<scenegraph::Light> owner = light.lock();
    if (!owner) return;
    framebuffer->bind();
    glViewport(0, 0, width, height);
    glClearColor(0, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Mat4 lightViewMatrix = lightView(owner->getWorldPosition());
    BoundingBox box = sceneInLight(scene, lightViewMatrix);
    if (view) box = fitToFrustum(box, nearFrustum(*view, lightViewMatrix));
    box = withExtent(box);

    camera->localMatrix = Mat4::inverse(lightViewMatrix);
    camera->markDirty();
    camera->update(nullptr, false, 0);
    const float mx = 2.0f * (box.max.x - box.min.x) / static_cast<float>(width - 2 * kBorderTexels);
    const float my =
        2.0f * (box.max.y - box.min.y) / static_cast<float>(height - 2 * kBorderTexels);
    camera->setOrthographic(box.min.x - mx, box.max.x + mx, box.min.y - my, box.max.y + my,
                            -box.max.z, -box.min.z);

    glCullFace(GL_FRONT);
    const bool cutSection = queue->cutSectionEnabled;
    queue->cutSectionEnabled = false;
    queue->render(camera, program, true, true);
    queue->cutSectionEnabled = cutSection;
    glCullFace(GL_BACK);
}

}  // namespace kv::viewer::rendering
