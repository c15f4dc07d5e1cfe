/*
 * Fills the projection matrix in three ways and derives the view matrix from the node's place in
 * the world. Elements are addressed by row and column, for column vectors in a space where the
 * camera looks along negative z. The projection setters leave the view alone, and update leaves
 * the projection alone.
 */
#include "scene/Camera.h"

namespace kv::viewer::scenegraph {
namespace {

using util::Mat4;

Mat4 allOnes() {
    Mat4 m;
    m.elements.fill(1);
    return m;
}

// The projection setters write only the elements that differ from 0, so they start from this.
Mat4 zero() {
    Mat4 m;
    m.elements.fill(0);
    return m;
}

}  // namespace

Camera::Camera(const std::string& cameraName)
    : Node(cameraName), projection(allOnes()), view(allOnes()) {}

void Camera::setPerspective(float fovDegrees, float aspectRatio, float nearPlane, float farPlane) {
    // Half the angle gives the half height at distance 1: 90 degrees make t = 1, so with an aspect
    // of 2 the scales are 0.5 across and 1 up.
    const float t = std::tan(util::toRadians(fovDegrees) * 0.5f);
    Mat4 m = zero();
    m(0, 0) = 1 / t / aspectRatio;
    m(1, 1) = 1 / t;
    // With near 1 and far 100, clip depth +1 falls at distance 200.
    m(2, 2) = farPlane / (nearPlane - farPlane);
    m(2, 3) = 2 * nearPlane * farPlane / (nearPlane - farPlane);
    m(3, 2) = -1;
    projection = m;
    fov = fovDegrees;
    aspect = aspectRatio;
    near = nearPlane;
    far = farPlane;
    orthographic = false;
}

void Camera::setOrthographic(float left, float right, float bottom, float top, float nearPlane,
                             float farPlane) {
    // Maps each range linearly to -1..1: left 0 and right 10 give scale 0.2 and offset -1, so x =
    // 10 lands on 1.
    Mat4 m = zero();
    m(0, 0) = 2 / (right - left);
    m(0, 3) = -(right + left) / (right - left);
    m(1, 1) = 2 / (top - bottom);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 2) = -2 / (farPlane - nearPlane);
    m(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m(3, 3) = 1;
    projection = m;
    near = nearPlane;
    far = farPlane;
    orthographic = true;
}

void Camera::setFrustum(float left, float right, float bottom, float top, float nearPlane,
                        float farPlane) {
    Mat4 m = zero();
    m(0, 0) = 2 * nearPlane / (right - left);
    m(0, 2) = (right + left) / (right - left);
    m(1, 1) = 2 * nearPlane / (top - bottom);
    m(1, 2) = (top + bottom) / (top - bottom);
    m(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    m(2, 3) = 2 * nearPlane * farPlane / (nearPlane - farPlane);
    m(3, 2) = -1;
    projection = m;
}

bool Camera::update(const std::shared_ptr<Node>& parent, bool parentChanged, int elapsedMs) {
    // The base update comes first because the view is taken from worldMatrix; an unchanged node
    // keeps its view without another inversion.
    const bool changed = Node::update(parent, parentChanged, elapsedMs);
    if (changed) view = Mat4::inverse(worldMatrix);
    return changed;
}

}  // namespace kv::viewer::scenegraph
