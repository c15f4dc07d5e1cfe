// Picking and selection of the floor-plan renderer: screen rays, hit tests against the items with
// the walls in the way, and the selection that the frame outlines.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "assets/Item.h"
#include "foundation/Mat4.h"
#include "foundation/Units.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

namespace {

/// Below this |w| the inverse view-projection sends the point to infinity.
constexpr double kSmallestW = 1e-6;

util::Vec4 dehomogenised(const util::Vec4& p) {
    return {p.x / p.w, p.y / p.w, p.z / p.w, 0.0f};
}

util::Vec4 lerp(const util::Vec4& a, const util::Vec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0.0f};
}

}  // namespace

bool FloorplanRenderer::screenRay(float x, float y, util::Vec4& nearPoint,
                                  util::Vec4& farPoint) const {
    const float nx = 2.0f * x / static_cast<float>(width_) - 1.0f;
    const float ny = 1.0f - 2.0f * y / static_cast<float>(height_);
    util::Mat4 inverse;
    {
        const auto lock = scenegraph_->lockScene();
        inverse = util::Mat4::inverse(camera_->projection * camera_->view);
    }
    const util::Vec4 nearClip = inverse * util::Vec4{nx, ny, -1.0f, 1.0f};
    const util::Vec4 farClip = inverse * util::Vec4{nx, ny, 1.0f, 1.0f};
    if (std::fabs(static_cast<double>(nearClip.w)) < kSmallestW ||
        std::fabs(static_cast<double>(farClip.w)) < kSmallestW) {
        return false;
    }
    nearPoint = dehomogenised(nearClip);
    farPoint = dehomogenised(farClip);
    return true;
}

util::Vec2 FloorplanRenderer::screenToFloor(float x, float y) const {
    util::Vec4 nearPoint;
    util::Vec4 farPoint;
    // Without a ray there is no floor point; the plan origin is the neutral answer.
    if (!screenRay(x, y, nearPoint, farPoint)) return {0.0f, 0.0f};
    const float t = nearPoint.y / std::fabs(farPoint.y - nearPoint.y);
    const util::Vec4 onFloor = lerp(nearPoint, farPoint, t);
    return {-onFloor.x, -onFloor.z};
}

bool FloorplanRenderer::hitTest(const util::Vec4& nearPoint, const util::Vec4& farPoint,
                                std::shared_ptr<data::Item>& item, util::Vec4& hitPoint) {
    // The intersection test treats both ends as positions.
    const util::Vec4 from{nearPoint.x, nearPoint.y, nearPoint.z, 1.0f};
    const util::Vec4 to{farPoint.x, farPoint.y, farPoint.z, 1.0f};
    std::shared_ptr<data::Item> candidate;
    float best = FLT_MAX;
    {
        const auto lock = scenegraph_->lockScene();
        // Walls only block the ray; they are never the answer. Only what is shown blocks: with
        // grouped wall parts, x-ray walls hide a piece inside the wall's group node.
        for (const auto& wall : wallsNode_->children()) {
            if (!wall->isVisible(true)) continue;
            const scenegraph::Node::PickResult shown = wall->pick(from, to);
            if (shown.hit) best = std::min(best, shown.distance);
        }
        for (const auto& placed : items_) {
            if (!placed->node->isVisible(true)) continue;
            float distance = FLT_MAX;
            if (placed->node->intersect(from, to, &distance, true) && distance < best) {
                best = distance;
                candidate = placed;
            }
        }
    }
    if (!candidate) return false;
    const util::Vec4 world = lerp(nearPoint, farPoint, best);
    const util::Vec4& at = candidate->position;
    hitPoint = {-world.x - at.x / util::kCentimetresPerMetre,
                -world.z - at.y / util::kCentimetresPerMetre,
                world.y - at.z / util::kCentimetresPerMetre, 0.0f};
    item = std::move(candidate);
    return true;
}

bool FloorplanRenderer::pick(float x, float y, std::shared_ptr<data::Item>& item,
                             util::Vec4& hitPoint) {
    util::Vec4 nearPoint;
    util::Vec4 farPoint;
    if (!screenRay(x, y, nearPoint, farPoint)) return false;
    return hitTest(nearPoint, farPoint, item, hitPoint);
}

void FloorplanRenderer::selectItem(std::shared_ptr<data::Item> item) {
    const auto lock = scenegraph_->lockScene();
    if (item == selectedItem_) return;
    selectedItem_ = std::move(item);
    dirty_ = true;
}

void FloorplanRenderer::removeItem(const std::shared_ptr<data::Item>& item) {
    if (!item) return;
    std::shared_ptr<data::Item> removed;
    {
        const auto lock = scenegraph_->lockScene();
        if (item == selectedItem_) selectedItem_.reset();
        scenegraph_->removeNode(item->node);
        const auto found = std::find(items_.begin(), items_.end(), item);
        if (found != items_.end()) {
            removed = std::move(*found);
            items_.erase(found);
        }
    }
    dirty_ = true;
    sceneChanged_ = true;
}

}  // namespace kv::viewer
