/*
 * Turns orbit values (centre, distance, tilt, rotation) into a camera matrix and hands it to a
 * camera. Setters store a value under the mutex and rebuild the matrix at once; `apply` later
 * copies it to the camera, sets the projection and clears the dirty flag. A fit requested by
 * `reset` waits until `apply` finds a floor plan box that is not empty.
 */
#include "scene/OverviewCameraController.h"

#include <algorithm>
#include <cmath>

#include "foundation/Units.h"
#include "scene/Camera.h"

namespace kv::viewer::scenegraph {

using kv::util::kPiFloat;
namespace {

using util::BoundingBox;
using util::Mat4;
using util::Vec3;

/// Metres: the farthest the camera backs away from its centre.
constexpr float kMaxDistance = 100;
/// Degrees: straight down on the plan.
constexpr float kMaxTilt = 90;
/// The far plane never comes nearer than this, in metres.
constexpr float kMinFar = 25;

// Start values.
constexpr float kDistance = 15;   ///< Metres from the centre.
constexpr float kTilt = 90;       ///< Degrees: looking straight down.
constexpr float kHeight = 1.65f;  ///< Metres above the floor of the point orbited: eye height.

float radians(float degrees) {
    return degrees * kPiFloat / 180;
}

/// NaN and values below 0 give 0.
float limited(float value, float top) {
    // Both comparisons are false for NaN, which is how it ends at 0.
    return value > top ? top : value >= 0 ? value : 0;
}

Mat4 rotationY(float degrees) {
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return Mat4({c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});
}

Mat4 rotationX(float degrees) {
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return Mat4({1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1});
}

/// The plan's box as it stands in the world: turned half around the vertical axis.
BoundingBox inWorld(const BoundingBox& planBox) {
    // Negating both x and z is a half turn, not a mirroring, and needs no rounded sine or cosine.
    return planBox.transformed(Mat4::scaling({-1, 1, -1}));
}

}  // namespace

// The member initialisers repeat the start values of `reset`, but no fit is pending until `reset`
// is called.
OverviewCameraController::OverviewCameraController() {
    updateViewMatrix();
}

void OverviewCameraController::updateViewMatrix() {
    // Read from the right: back off along the camera's +z, tilt, turn, then move to the orbit
    // point. With the start values the tilt of 90 brings +z to +y, so the eye is at height 1.65 +
    // 15 = 16.65, looking down.
    cameraMatrix_ = Mat4::translation({-offsetX_, height_, -offsetY_}) *
                    rotationY(180 - rotation_) * rotationX(-tilt_) *
                    Mat4::translation({0, 0, distance_});
    dirty_ = true;
}

void OverviewCameraController::reset() {
    std::lock_guard lock(mutex_);
    distance_ = kDistance;
    tilt_ = kTilt;
    rotation_ = 0;
    offsetX_ = 0;
    offsetY_ = 0;
    height_ = kHeight;
    updateViewMatrix();
    fitPending_ = true;
}

bool OverviewCameraController::isDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

void OverviewCameraController::apply(const std::shared_ptr<Camera>& camera, int) {
    std::lock_guard lock(mutex_);
    if (floorplanBounds_.empty) {
        camera->projection = projection;
    } else {
        float fov = fov_;
        if (safeAreaEnabled_) updateSafeRectLocked();
        // Without a viewport, or with margins that leave nothing, the field of view stays.
        if (safeAreaEnabled_ && safeRect_.w > 0 && viewportHeight_ > 0) {
            // `w` is the fourth component, the rectangle's height. `d` is the distance in pixels
            // at which that height fills the configured angle; the result is the angle of the full
            // viewport height from there. With 60 degrees, a safe height of 600 and a viewport
            // height of 1000, d is about 520 and the angle about 88 degrees.
            const double d = safeRect_.w / 2 / std::tan(util::toRadians(fov) / 2);
            const double h = viewportHeight_ / 2;
            fov = util::toDegrees(static_cast<float>(2 * std::acos(d / std::sqrt(h * h + d * d))));
        }
        if (fitPending_) {
            const Vec3 size = floorplanBounds_.size();
            const float t = std::tan(util::toRadians(camera->fov) / 2);
            // The centre of the plan's box, which the orbit point's signs turn into the world.
            offsetX_ = (floorplanBounds_.min.x + floorplanBounds_.max.x) / 2;
            offsetY_ = (floorplanBounds_.min.z + floorplanBounds_.max.z) / 2;
            // Half the visible height at distance D is D * t, and half the width is that times the
            // aspect. A box of 10 x 3 x 8 with aspect 2 and 60 degrees needs 4.33 for x and 6.93
            // for z; with its height of 3 added, the distance is 9.93.
            distance_ = limited(size.y + std::max(size.x / 2 / camera->aspect / t, size.z / 2 / t),
                                kMaxDistance);
            updateViewMatrix();
            fitPending_ = false;
        }
        // The camera looks along -z, so the box's smallest z in camera space is its farthest
        // point. This needs the matrix as the fit above has left it.
        const BoundingBox inView =
            inWorld(floorplanBounds_).transformed(Mat4::inverse(cameraMatrix_));
        camera->setPerspective(fov, camera->aspect, camera->near, std::max(kMinFar, -inView.min.z));
    }
    camera->localMatrix = cameraMatrix_;
    camera->markDirty();
    dirty_ = false;
}

void OverviewCameraController::setViewDistance(float distance) {
    std::lock_guard lock(mutex_);
    // Does not cancel a pending fit, which replaces the distance and both offsets at the next
    // `apply` with a box.
    distance_ = limited(distance, kMaxDistance);
    updateViewMatrix();
}

void OverviewCameraController::setViewTilt(float tilt) {
    std::lock_guard lock(mutex_);
    tilt_ = limited(tilt, kMaxTilt);
    updateViewMatrix();
}

void OverviewCameraController::setViewRotation(float rotation) {
    std::lock_guard lock(mutex_);
    rotation_ = rotation;
    updateViewMatrix();
}

void OverviewCameraController::setViewOffsetX(float x) {
    std::lock_guard lock(mutex_);
    offsetX_ = x;
    updateViewMatrix();
}

void OverviewCameraController::setViewOffsetY(float y) {
    std::lock_guard lock(mutex_);
    offsetY_ = y;
    updateViewMatrix();
}

void OverviewCameraController::translateOffset(float dx, float dy) {
    std::lock_guard lock(mutex_);
    const float r = radians(rotation_);
    // The step is turned by the rotation and subtracted: at 90 degrees a `dx` of 1 lowers
    // `offsetY_` by 1 and leaves `offsetX_`.
    offsetX_ -= dx * std::cos(r) - dy * std::sin(r);
    offsetY_ -= dx * std::sin(r) + dy * std::cos(r);
    updateViewMatrix();
}

void OverviewCameraController::setHeight(float height) {
    std::lock_guard lock(mutex_);
    height_ = height;
    updateViewMatrix();
}

void OverviewCameraController::rotateBy(float degrees) {
    std::lock_guard lock(mutex_);
    rotation_ += degrees;
    updateViewMatrix();
}

void OverviewCameraController::setEyePosition(const Vec3& planPoint) {
    std::lock_guard lock(mutex_);
    // At distance 0 the eye is the orbit point itself, so tilt and rotation turn the view on the
    // spot.
    distance_ = 0;
    offsetX_ = planPoint.x;
    offsetY_ = planPoint.y;
    height_ = planPoint.z;
    updateViewMatrix();
    fitPending_ = false;
}

void OverviewCameraController::lookAlong(const Vec3& direction, const util::Vec2& up) {
    std::lock_guard lock(mutex_);
    float rotation;
    // A nearly vertical direction has no usable heading, so the rotation comes from `up` instead.
    // Otherwise plan direction (0, -1, 0) gives 0 degrees and (1, 0, 0) gives 90.
    if (std::hypot(direction.x, direction.y) >= 1e-5f) {
        rotation = std::atan2(direction.x, -direction.y);
    } else if (direction.z >= 0) {
        rotation = std::atan2(-up.x, up.y);
    } else {
        rotation = std::atan2(up.x, -up.y);
    }
    rotation_ = util::toDegrees(rotation);
    // Expects a direction of unit length, as asin gives NaN outside -1..1. Unlike `setViewTilt`
    // this does not limit the tilt: z = 0.5 gives -30, a view upwards.
    tilt_ = util::toDegrees(-std::asin(direction.z));
    updateViewMatrix();
}

float OverviewCameraController::getViewDistance() const {
    std::lock_guard lock(mutex_);
    return distance_;
}

float OverviewCameraController::getViewTilt() const {
    std::lock_guard lock(mutex_);
    return tilt_;
}

float OverviewCameraController::getViewRotation() const {
    std::lock_guard lock(mutex_);
    return rotation_;
}

float OverviewCameraController::getViewOffsetX() const {
    std::lock_guard lock(mutex_);
    return offsetX_;
}

float OverviewCameraController::getViewOffsetY() const {
    std::lock_guard lock(mutex_);
    return offsetY_;
}

Vec3 OverviewCameraController::getEyePosition() const {
    std::lock_guard lock(mutex_);
    // The camera's +z axis points away from the view, so the eye lies `distance_` along it from
    // the orbit point; the signs turn the sum into plan coordinates.
    const Vec3 back = cameraMatrix_.column(2).xyz();
    return {offsetX_ - distance_ * back.x, offsetY_ - distance_ * back.z,
            height_ + distance_ * back.y};
}

Vec3 OverviewCameraController::getForward() const {
    std::lock_guard lock(mutex_);
    const Vec3 back = cameraMatrix_.column(2).xyz();
    return {back.x, back.z, -back.y};
}

Vec3 OverviewCameraController::getUp() const {
    std::lock_guard lock(mutex_);
    const Vec3 up = cameraMatrix_.column(1).xyz();
    return {-up.x, -up.z, up.y};
}

void OverviewCameraController::setFloorplanBounds(const BoundingBox& bounds) {
    std::lock_guard lock(mutex_);
    floorplanBounds_ = bounds;
}

void OverviewCameraController::setViewport(float width, float height) {
    std::lock_guard lock(mutex_);
    viewportWidth_ = width;
    viewportHeight_ = height;
    updateSafeRectLocked();
    dirty_ = true;
}

void OverviewCameraController::setSafeArea(float aspect, float offsetX, float offsetY) {
    std::lock_guard lock(mutex_);
    safeAreaEnabled_ = true;
    safeAreaAspect_ = aspect;
    safeAreaOffsetX_ = offsetX;
    safeAreaOffsetY_ = offsetY;
    updateSafeRectLocked();
    dirty_ = true;
}

void OverviewCameraController::clearSafeArea() {
    std::lock_guard lock(mutex_);
    // The rectangle and its settings stay, so `getSafeRect` still returns the last one; `apply`
    // goes by the flag.
    safeAreaEnabled_ = false;
    dirty_ = true;
}

void OverviewCameraController::updateSafeRect() {
    std::lock_guard lock(mutex_);
    // The mutex is not recursive, so members that already hold it call the locked variant
    // directly.
    updateSafeRectLocked();
}

void OverviewCameraController::updateSafeRectLocked() {
    const float w = viewportWidth_ - 2 * safeAreaOffsetX_;
    const float h = viewportHeight_ - 2 * safeAreaOffsetY_;
    const float a = safeAreaAspect_;
    if (!(w > 0 && h > 0)) {
        safeRect_ = {safeAreaOffsetX_, safeAreaOffsetY_, 0, 0};  // margins leave nothing
    } else if (a <= w / h) {
        // The height limits here, the width in the last case. A 1000 x 800 viewport with margins
        // 100 and 50 leaves 800 x 700: aspect 1 gives {150, 50, 700, 700}, aspect 2 gives {100,
        // 200, 800, 400}.
        safeRect_ = {safeAreaOffsetX_ + (w - a * h) / 2, safeAreaOffsetY_, a * h, h};
    } else {
        safeRect_ = {safeAreaOffsetX_, safeAreaOffsetY_ + (h - w / a) / 2, w, w / a};
    }
}

util::Vec4 OverviewCameraController::getSafeRect() const {
    std::lock_guard lock(mutex_);
    return safeRect_;
}

Mat4 OverviewCameraController::getCameraMatrix() const {
    std::lock_guard lock(mutex_);
    return cameraMatrix_;
}

}  // namespace kv::viewer::scenegraph
