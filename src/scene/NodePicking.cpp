/*
 * Tests a world segment against a node and its descendants, rejecting a subtree early by its world
 * box. Each node's meshes are tested in model space, and every hit is turned back into a parameter
 * of the whole segment, so that hits of different nodes can be compared. Both searches use the
 * world matrices as the last `update` left them.
 */
#include <cfloat>

#include "scene/Node.h"
#include "scene/RayTests.h"

// Picking of a node: the segment is tested in the node's model space, cut at its cut height.
namespace kv::viewer::scenegraph {
namespace {

using util::Mat4;
using util::Vec3;
using util::Vec4;

/// A world segment in a node's model space, clipped at the cut height. A parameter t on it is
/// t * scale + offset on the whole segment.
struct ModelSegment {
    Vec3 a;
    Vec3 b;
    float offset = 0;
    float scale = 1;
    bool aboveCut = false;  ///< Wholly above the cut: nothing of the node is hit.

    // Example: from y = 4 to y = 0 with the cut at 3, the clipped part starts at 0.25, so offset
    // is 0.25 and scale 0.75. A hit halfway along it is at 0.5 * 0.75 + 0.25 = 0.625.
    float whole(float t) const { return t * scale + offset; }
};

Vec3 toModel(const Mat4& worldToModel, const Vec4& point) {
    const Vec4 p = worldToModel * point;
    return p.xyz() / p.w;
}

ModelSegment modelSegment(const Mat4& world, float cutHeight, const Vec4& from, const Vec4& to) {
    const Mat4 worldToModel = Mat4::inverse(world);
    ModelSegment segment{toModel(worldToModel, from), toModel(worldToModel, to)};
    const float yf = from.y, yt = to.y, h = cutHeight;
    if (yf > h && yt > h) {
        segment.aboveCut = true;
    } else if (yf > h && yt < h) {
        const float s = (yf - h) / (yf - yt);
        // The fraction is measured on world heights but holds for the model points too, since an
        // affine transform keeps ratios along a line.
        segment.a = util::lerp(segment.a, segment.b, s);
        segment.offset = s;
        segment.scale = 1 - s;
    } else if (yf < h && yt > h) {
        const float s = (yf - h) / (yf - yt);
        segment.b = util::lerp(segment.a, segment.b, s);
        segment.scale = s;
    }
    return segment;
}

}  // namespace

bool Node::intersect(const Vec4& from, const Vec4& to, float* nearest, bool precise) const {
    float t;
    if (!intersectRayBox(from.xyz(), to.xyz(), getBoundingBox(true), &t)) return false;
    if (precise) {
        float best = FLT_MAX;
        if (gltfNode_) {
            // Leaves out the children as well, as does the test for `aboveCut` below.
            if (cutSectionRole != CutSectionRole::None) return false;
            const ModelSegment segment = modelSegment(worldMatrix, cutHeight, from, to);
            if (segment.aboveCut) return false;
            for (const auto& mesh : gltfNode_->meshes) {
                float found;
                if (intersectRayMesh(segment.a, segment.b, mesh, &found)) {
                    best = std::min(best, segment.whole(found));
                }
            }
        }
        // The result can be ignored: a child writes to `best` only when its hit is no farther, so
        // `best` ends as the nearest of all, or stays FLT_MAX without a hit.
        for (const auto& child : children_) child->intersect(from, to, &best, true);
        if (best == FLT_MAX) return false;
        t = best;
    }
    if (!nearest) return true;
    if (t > *nearest) return false;
    *nearest = t;
    return true;
}

Node::PickResult Node::pick(const Vec4& from, const Vec4& to) const {
    PickResult result;
    // Descendants inherit the hidden state, so the whole subtree can be skipped.
    if (!effectiveVisible) return result;
    if (!intersectRayBox(from.xyz(), to.xyz(), getBoundingBox(true), nullptr)) return result;
    if (gltfNode_) {
        if (cutSectionRole != CutSectionRole::None) return result;
        const ModelSegment segment = modelSegment(worldMatrix, cutHeight, from, to);
        if (segment.aboveCut) return result;
        for (const auto& mesh : gltfNode_->meshes) {
            if (!mesh) continue;
            for (const auto& primitive : mesh->primitives) {
                float found;
                if (!intersectRayPrimitive(segment.a, segment.b, primitive, &found)) continue;
                const float distance = segment.whole(found);
                if (distance < result.distance) result = {true, distance, mesh, &primitive};
            }
        }
    }
    for (const auto& child : children_) {
        PickResult below = child->pick(from, to);
        // At equal distance the earlier hit stays, so the node's own primitive wins over a
        // child's.
        if (!result.hit || (below.hit && result.distance > below.distance)) {
            result = std::move(below);
        }
    }
    return result;
}

}  // namespace kv::viewer::scenegraph
