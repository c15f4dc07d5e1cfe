/*
 * Keeps a standing viewer's position, eye height and rotation, and writes them as one matrix into
 * the camera on `apply`. Setters may run on other threads than the frame, so each method takes the
 * mutex, and most changes raise a flag that `apply` clears.
 */
#include "scene/WalkthroughCameraController.h"

#include <cmath>

#include "foundation/Quat.h"
#include "scene/Camera.h"

namespace kv::viewer::scenegraph {
namespace {

using util::Mat4;

/// Metres above the floor: a standing person's eyes.
constexpr float kEyeHeight = 1.65f;
/// Cosine and sine of 45 degrees: the quaternion of the quarter turn about x.
constexpr float kHalfSqrt2 = 0.70710677f;

/// Turns the device's frame, whose z points out of the screen, so that the screen faces down
/// when the device lies flat.
Mat4 deviceToWorld() {
    // A turn of -90 degrees about x: device z (0, 0, 1) becomes (0, 1, 0), world up, so a camera
    // looking along its -z sees the floor.
    return Mat4(util::Quat{kHalfSqrt2, {-kHalfSqrt2, 0, 0}}.toMatrix());
}

}  // namespace

// The display rotation last set is kept.
void WalkthroughCameraController::reset() {
    std::lock_guard lock(mutex_);
    x_ = 0;
    eyeHeight_ = kEyeHeight;
    z_ = 0;
    orientation_ = Mat4::identity();
    dirty_ = true;
}

bool WalkthroughCameraController::isDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

void WalkthroughCameraController::apply(const std::shared_ptr<Camera>& camera, int) {
    std::lock_guard lock(mutex_);
    // Rotates first, then moves; the other order would swing the position around the origin.
    camera->localMatrix = Mat4::translation({x_, eyeHeight_, z_}) * orientation_;
    camera->markDirty();
    dirty_ = false;
}

void WalkthroughCameraController::movePlanar(float dx, float dz) {
    std::lock_guard lock(mutex_);
    // Elements 8 and 10 are the x and z of the backward axis. Leaving out its y keeps the step
    // length independent of pitch. At a heading of 90 degrees, dz = -1 lowers x by 1.
    const float heading = std::atan2(orientation_[8], orientation_[10]);
    x_ += dx * std::cos(heading) + dz * std::sin(heading);
    z_ += -dx * std::sin(heading) + dz * std::cos(heading);
    dirty_ = true;
}

void WalkthroughCameraController::setOrientationMatrix(const std::array<float, 16>& columnMajor) {
    std::lock_guard lock(mutex_);
    const Mat4 screenTurn = Mat4::rotation(util::toRadians(-deviceRotation_), {0, 0, 1});
    // The rightmost factor acts first: the display's turn about the view axis, then the inverted
    // device matrix, then the change to world axes.
    orientation_ = deviceToWorld() * Mat4::inverse(Mat4(columnMajor)) * screenTurn;
    dirty_ = true;
}

void WalkthroughCameraController::setDeviceRotation(int degrees) {
    std::lock_guard lock(mutex_);
    deviceRotation_ = degrees;
    dirty_ = true;
}

void WalkthroughCameraController::setPosition(float x, float z) {
    std::lock_guard lock(mutex_);
    x_ = x;
    z_ = z;
}

void WalkthroughCameraController::setEyeHeight(float height) {
    std::lock_guard lock(mutex_);
    eyeHeight_ = height;
    dirty_ = true;
}

float WalkthroughCameraController::getEyeHeight() const {
    std::lock_guard lock(mutex_);
    return eyeHeight_;
}

Mat4 WalkthroughCameraController::getOrientation() const {
    std::lock_guard lock(mutex_);
    return orientation_;
}

util::Vec3 WalkthroughCameraController::getPosition() const {
    std::lock_guard lock(mutex_);
    return {x_, eyeHeight_, z_};
}

}  // namespace kv::viewer::scenegraph
