#pragma once

#include <array>
#include <mutex>

#include "scene/CameraController.h"

namespace kv::viewer::scenegraph {

/// The first-person camera: the eye stands at a fixed height on the floor, turned by the device's
/// orientation and the display's rotation, moved along the floor or put at a position. It leaves
/// the camera's projection as it is. Metres, degrees; any thread (see CameraController).
class WalkthroughCameraController : public CameraController {
public:
    /// The eye at the origin's height; `isDirty` stays false until something changes.
    void reset() override;
    bool isDirty() const override;
    void apply(const std::shared_ptr<Camera>& camera, int elapsedMs) override;

    /// Moves along the floor: `dz` along the ground direction of the camera's backward axis (a
    /// negative dz walks forward), `dx` at right angles to its right.
    void movePlanar(float dx, float dz);
    /// The device's rotation matrix, column by column; the display rotation last set applies.
    void setOrientationMatrix(const std::array<float, 16>& columnMajor);
    /// Takes effect with the next orientation matrix.
    void setDeviceRotation(int degrees);
    /// Reaches the camera with the next frame drawn for another reason: it does not raise
    /// `isDirty`.
    void setPosition(float x, float z);
    void setEyeHeight(float height);
    float getEyeHeight() const;

    /// The rotation of the eye, camera space to parent space.
    util::Mat4 getOrientation() const;
    /// The eye's position in the camera's parent space.
    util::Vec3 getPosition() const;

private:
    mutable std::mutex mutex_;
    float x_ = 0;
    float eyeHeight_ = 1.65f;
    float z_ = 0;
    util::Mat4 orientation_;
    int deviceRotation_ = 0;
    bool dirty_ = false;
};

}  // namespace kv::viewer::scenegraph
