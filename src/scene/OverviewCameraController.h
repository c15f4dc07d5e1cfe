#pragma once

#include <mutex>

#include "foundation/BoundingBox.h"
#include "foundation/Vec.h"
#include "scene/CameraController.h"

namespace kv::viewer::scenegraph {

/// Orbits a point above the floor plan at a distance, tilt and rotation that the application
/// sets, and fits itself to the plan's box after `reset`.
///
/// The orbit point is (-offsetX, height, -offsetY) in the camera's parent space (y up). Positions
/// and directions exchanged with callers are in plan coordinates, in which a parent-space (x, y, z)
/// reads (-x, -z, y): there the orbit point is (offsetX, offsetY, height). Angles in degrees,
/// lengths in metres, viewport sizes in pixels. Any thread (see CameraController).
class OverviewCameraController : public CameraController {
public:
    OverviewCameraController();

    /// Start values, and a fit to the plan's box at the next `apply`; box, field of view and safe
    /// area stay.
    void reset() override;
    bool isDirty() const override;
    /// Fits first when a fit is pending and the box is not empty, then widens the field of view to
    /// the safe area and sets the far plane behind the plan.
    void apply(const std::shared_ptr<Camera>& camera, int elapsedMs) override;

    /// Limited to 0..100; NaN gives 0.
    void setViewDistance(float distance);
    /// Degrees above the horizontal, limited to 0..90 (straight down); NaN gives 0.
    void setViewTilt(float tilt);
    /// About the vertical axis, not wrapped.
    void setViewRotation(float rotation);
    void setViewOffsetX(float x);
    void setViewOffsetY(float y);
    /// Moves the orbit point by a step given in the turned view.
    void translateOffset(float dx, float dy);
    void setHeight(float height);
    void rotateBy(float degrees);
    /// Puts the eye at a plan point and cancels a pending fit.
    void setEyePosition(const util::Vec3& planPoint);
    /// Turns the view along a plan direction; `up` is the screen's up while the view is vertical.
    void lookAlong(const util::Vec3& direction, const util::Vec2& up);

    float getViewDistance() const;
    float getViewTilt() const;
    float getViewRotation() const;
    float getViewOffsetX() const;
    float getViewOffsetY() const;
    /// In plan coordinates.
    util::Vec3 getEyePosition() const;
    util::Vec3 getForward() const;
    util::Vec3 getUp() const;

    /// The floor plan's box as the viewer keeps it: the plan stands in the world turned half
    /// around the vertical axis, about the origin.
    void setFloorplanBounds(const util::BoundingBox& bounds);

    void setViewport(float width, float height);
    /// Keeps a centred rectangle of width / height `aspect` within margins of `offsetX` pixels
    /// left and right and `offsetY` top and bottom; the configured field of view spans it.
    void setSafeArea(float aspect, float offsetX, float offsetY);
    void clearSafeArea();
    void updateSafeRect();
    /// x, y, width, height in pixels.
    util::Vec4 getSafeRect() const;

    /// The camera node's local matrix as the orbit gives it.
    util::Mat4 getCameraMatrix() const;

private:
    void updateViewMatrix();
    void updateSafeRectLocked();

    mutable std::mutex mutex_;
    util::Mat4 cameraMatrix_;
    bool dirty_ = true;
    bool fitPending_ = false;
    float distance_ = 15;
    float tilt_ = 90;
    float rotation_ = 0;
    float offsetX_ = 0;
    float offsetY_ = 0;
    float height_ = 1.65f;
    float viewportWidth_ = 0;
    float viewportHeight_ = 0;
    bool safeAreaEnabled_ = false;
    float safeAreaAspect_ = 1;
    float safeAreaOffsetX_ = 0;
    float safeAreaOffsetY_ = 0;
    util::Vec4 safeRect_;
    float fov_ = 60;
    util::BoundingBox floorplanBounds_;
};

}  // namespace kv::viewer::scenegraph
