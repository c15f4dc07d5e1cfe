#include "geometry/Csg.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <utility>

#include "geometry/Limits.h"

namespace kv::engine {
namespace {

enum PointSide : int { kCoplanar = 0, kFront = 1, kBack = 2, kSpanning = 3 };

CsgVertex interpolate(const CsgVertex& a, const CsgVertex& b, float t) {
    return {util::lerp(a.position, b.position, t), util::lerp(a.normal, b.normal, t),
            util::lerp(a.u, b.u, t), util::lerp(a.v, b.v, t), util::lerp(a.slot, b.slot, t)};
}

void append(CsgPolygons& to, CsgPolygons&& from) {
    if (to.empty()) {
        to = std::move(from);
        return;
    }
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

void splitInto(const CsgPlane& plane, CsgPolygon&& polygon, CsgPolygons& coplanarFront,
               CsgPolygons& coplanarBack, CsgPolygons& front, CsgPolygons& back) {
    const size_t count = polygon.vertices.size();
    thread_local std::vector<int> sides;
    sides.resize(count);
    int polygonSide = kCoplanar;
    for (size_t i = 0; i < count; ++i) {
        const float t = util::dot(plane.normal, polygon.vertices[i].position) - plane.w;
        sides[i] = t < -kPlaneEpsilon ? kBack : t > kPlaneEpsilon ? kFront : kCoplanar;
        polygonSide |= sides[i];
    }
    switch (polygonSide) {
    case kCoplanar:
        (util::dot(plane.normal, polygon.plane.normal) > 0 ? coplanarFront : coplanarBack)
            .push_back(std::move(polygon));
        return;
    case kFront: front.push_back(std::move(polygon)); return;
    case kBack: back.push_back(std::move(polygon)); return;
    default: break;
    }
    std::vector<CsgVertex> inFront, behind;
    inFront.reserve(count + 1);
    behind.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        const CsgVertex& vi = polygon.vertices[i];
        const CsgVertex& vj = polygon.vertices[j];
        if (sides[i] != kBack) inFront.push_back(vi);
        if (sides[i] != kFront) behind.push_back(vi);
        if ((sides[i] | sides[j]) == kSpanning) {
            const float t = (plane.w - util::dot(plane.normal, vi.position)) /
                            util::dot(plane.normal, vj.position - vi.position);
            const CsgVertex cut = interpolate(vi, vj, t);
            inFront.push_back(cut);
            behind.push_back(cut);
        }
    }
    if (inFront.size() >= 3) front.emplace_back(std::move(inFront), polygon.plane);
    if (behind.size() >= 3) back.emplace_back(std::move(behind), polygon.plane);
}

template <class Node, class Visit>
void forEachNode(Node* root, Visit visit) {
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(*node);
        if (node->front) pending.push_back(node->front.get());
        if (node->back) pending.push_back(node->back.get());
    }
}

}  // namespace

CsgPlane CsgPlane::fromPoints(const util::Vec3& a, const util::Vec3& b, const util::Vec3& c) {
    const util::Vec3 n = util::cross(b - a, c - a);
    const util::Vec3 unit = n * (1 / std::sqrt(util::lengthSquared(n)));
    return {unit, util::dot(unit, a)};
}

bool CsgPlane::isValid() const {
    return std::sqrt(util::lengthSquared(normal)) > 0;
}

void CsgPlane::flip() {
    normal = -normal;
    w = -w;
}

CsgPolygon::CsgPolygon(std::vector<CsgVertex> corners) : vertices(std::move(corners)) {
    if (vertices.size() >= 3) {
        plane =
            CsgPlane::fromPoints(vertices[0].position, vertices[1].position, vertices[2].position);
    }
}

void CsgPolygon::flip() {
    std::reverse(vertices.begin(), vertices.end());
    for (auto& vertex : vertices) vertex.normal = -vertex.normal;
    plane.flip();
}

void CsgPlane::splitPolygon(const CsgPolygon& polygon, CsgPolygons& coplanarFront,
                            CsgPolygons& coplanarBack, CsgPolygons& front,
                            CsgPolygons& back) const {
    splitInto(*this, CsgPolygon(polygon), coplanarFront, coplanarBack, front, back);
}

void CsgNode::destroy() {
    std::vector<std::unique_ptr<CsgNode>> pending;
    if (front) pending.push_back(std::move(front));
    if (back) pending.push_back(std::move(back));
    while (!pending.empty()) {
        std::unique_ptr<CsgNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->front) pending.push_back(std::move(node->front));
        if (node->back) pending.push_back(std::move(node->back));
    }
    CsgPolygons().swap(polygons);
}

void CsgNode::build(CsgPolygons added) {
    added.erase(std::remove_if(added.begin(), added.end(),
                               [](const CsgPolygon& p) {
                                   return p.vertices.size() < 3 || !p.plane.isValid();
                               }),
                added.end());
    if (added.empty()) return;
    std::deque<std::pair<CsgNode*, CsgPolygons>> queue;
    queue.emplace_back(this, std::move(added));
    while (!queue.empty()) {
        auto [node, items] = std::move(queue.front());
        queue.pop_front();
        size_t first = 0;
        if (!node->plane.isValid()) {
            // The polygon that gives the plane lies in it by definition; keeping it here, rather
            // than sorting it within a tolerance, is what makes every step store something.
            node->plane = items[0].plane;
            node->polygons.push_back(std::move(items[0]));
            first = 1;
        }
        CsgPolygons inFront, behind;
        for (size_t i = first; i < items.size(); ++i) {
            splitInto(node->plane, std::move(items[i]), node->polygons, node->polygons, inFront,
                      behind);
        }
        if (!inFront.empty()) {
            if (!node->front) node->front = std::make_unique<CsgNode>();
            queue.emplace_back(node->front.get(), std::move(inFront));
        }
        if (!behind.empty()) {
            if (!node->back) node->back = std::make_unique<CsgNode>();
            queue.emplace_back(node->back.get(), std::move(behind));
        }
    }
}

void CsgNode::invert() {
    forEachNode(this, [](CsgNode& node) {
        for (auto& polygon : node.polygons) polygon.flip();
        node.plane.flip();
        std::swap(node.front, node.back);
    });
}

void CsgNode::partition(CsgPolygons input, const CoplanarRule& rule, CsgPolygons* outside,
                        CsgPolygons* inside) const {
    std::deque<std::pair<const CsgNode*, CsgPolygons>> queue;
    queue.emplace_back(this, std::move(input));
    while (!queue.empty()) {
        auto [node, items] = std::move(queue.front());
        queue.pop_front();
        if (!node->plane.isValid()) {
            if (outside) append(*outside, std::move(items));
            continue;
        }
        CsgPolygons inFront, behind, sameFacing, oppositeFacing;
        for (auto& polygon : items) {
            splitInto(node->plane, std::move(polygon), sameFacing, oppositeFacing, inFront, behind);
        }
        append(rule.sameFacingInside ? behind : inFront, std::move(sameFacing));
        append(rule.oppositeFacingInside ? behind : inFront, std::move(oppositeFacing));
        if (node->front) {
            if (!inFront.empty()) queue.emplace_back(node->front.get(), std::move(inFront));
        } else if (outside) {
            append(*outside, std::move(inFront));
        }
        if (node->back) {
            if (!behind.empty()) queue.emplace_back(node->back.get(), std::move(behind));
        } else if (inside) {
            append(*inside, std::move(behind));
        }
    }
}

CsgPolygons CsgNode::clipPolygons(CsgPolygons input) const {
    CsgPolygons result;
    partition(std::move(input), CoplanarRule{}, &result, nullptr);
    return result;
}

void CsgNode::clipTo(const CsgNode& other) {
    forEachNode(
        this, [&](CsgNode& node) { node.polygons = other.clipPolygons(std::move(node.polygons)); });
}

CsgPolygons CsgNode::allPolygons() const {
    CsgPolygons result;
    std::deque<const CsgNode*> queue{this};
    while (!queue.empty()) {
        const CsgNode* node = queue.front();
        queue.pop_front();
        result.insert(result.end(), node->polygons.begin(), node->polygons.end());
        if (node->front) queue.push_back(node->front.get());
        if (node->back) queue.push_back(node->back.get());
    }
    return result;
}

std::unique_ptr<CsgNode> CsgNode::clone() const {
    auto root = std::make_unique<CsgNode>();
    std::vector<std::pair<const CsgNode*, CsgNode*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        auto [source, copy] = pending.back();
        pending.pop_back();
        copy->polygons = source->polygons;
        copy->plane = source->plane;
        if (source->front) {
            copy->front = std::make_unique<CsgNode>();
            pending.emplace_back(source->front.get(), copy->front.get());
        }
        if (source->back) {
            copy->back = std::make_unique<CsgNode>();
            pending.emplace_back(source->back.get(), copy->back.get());
        }
    }
    return root;
}

CsgPolygons meshToPolygons(const CsgMesh& mesh) {
    CsgPolygons result;
    result.reserve(mesh.indices.size() / 3);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const CsgVertex& a = mesh.vertices[mesh.indices[i]];
        const CsgVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const CsgVertex& c = mesh.vertices[mesh.indices[i + 2]];
        if (hasArea(a.position, b.position, c.position)) result.emplace_back(std::vector{a, b, c});
    }
    return result;
}

CsgMesh polygonsToMesh(const CsgPolygons& polygons) {
    CsgMesh mesh;
    size_t triangles = 0;
    for (const auto& polygon : polygons)
        triangles += std::max<size_t>(polygon.vertices.size(), 2) - 2;
    mesh.vertices.reserve(3 * triangles);
    mesh.indices.reserve(3 * triangles);
    for (const auto& polygon : polygons) {
        const auto& v = polygon.vertices;
        for (size_t k = 2; k < v.size(); ++k) {
            const auto base = static_cast<uint32_t>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), {v[0], v[k - 1], v[k]});
            mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
        }
    }
    return mesh;
}

// The result of each operation is read from `a` directly: rebuilding it into a fresh tree would
// only cut its polygons further.

std::unique_ptr<CsgNode> unionTrees(const CsgNode& first, const CsgNode& second) {
    auto a = first.clone();
    auto b = second.clone();
    a->clipTo(*b);
    b->clipTo(*a);
    b->invert();
    b->clipTo(*a);
    b->invert();
    a->build(b->allPolygons());
    return a;
}

std::unique_ptr<CsgNode> intersectTrees(const CsgNode& first, const CsgNode& second) {
    auto a = first.clone();
    auto b = second.clone();
    a->invert();
    b->clipTo(*a);
    b->invert();
    a->clipTo(*b);
    b->clipTo(*a);
    a->build(b->allPolygons());
    a->invert();
    return a;
}

std::unique_ptr<CsgNode> subtractTrees(const CsgNode& first, const CsgNode& second) {
    auto a = first.clone();
    auto b = second.clone();
    a->invert();
    a->clipTo(*b);
    b->clipTo(*a);
    b->invert();
    b->clipTo(*a);
    b->invert();
    a->build(b->allPolygons());
    a->invert();
    return a;
}

CsgMesh csgOperation(const CsgMesh& a, const CsgMesh& b, CsgTreeOperation operation) {
    const CsgNode treeA(meshToPolygons(a));
    const CsgNode treeB(meshToPolygons(b));
    return polygonsToMesh(operation(treeA, treeB)->allPolygons());
}

namespace {

/// Metres by which a volume's box is widened: ten plane tolerances, so that a face that counts as
/// lying on the volume's surface still falls inside the box.
constexpr float kVolumeMargin = 10 * kPlaneEpsilon;

struct Box {
    util::Vec3 lo{INFINITY, INFINITY, INFINITY};
    util::Vec3 hi{-INFINITY, -INFINITY, -INFINITY};

    void extend(const util::Vec3& p) {
        lo = util::zip(lo, p, [](float a, float b) { return std::min(a, b); });
        hi = util::zip(hi, p, [](float a, float b) { return std::max(a, b); });
    }
    void extend(const Box& other) {
        extend(other.lo);
        extend(other.hi);
    }
    bool overlaps(const Box& other) const {
        return lo.x <= other.hi.x && other.lo.x <= hi.x && lo.y <= other.hi.y &&
               other.lo.y <= hi.y && lo.z <= other.hi.z && other.lo.z <= hi.z;
    }
};

Box boxOf(const CsgPolygon& polygon) {
    Box box;
    for (const auto& vertex : polygon.vertices) box.extend(vertex.position);
    return box;
}

/// One volume that cuts the solid, with its tree and its box (widened by the margin).
struct Cutter {
    CsgPolygons polygons;
    std::unique_ptr<CsgNode> tree;
    Box box;
};

/// The axis along which `box` reaches furthest: the one to sweep along, since the openings of a
/// wall lie one after the other along it.
int longestAxis(const Box& box) {
    const util::Vec3 size = box.hi - box.lo;
    return size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
}

/// The cutters in order of the start of their boxes along `axis`.
std::vector<size_t> orderAlong(const std::vector<Cutter>& cutters, int axis) {
    std::vector<size_t> order(cutters.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return cutters[a].box.lo[axis] < cutters[b].box.lo[axis];
    });
    return order;
}

/// For each cutter, the others whose boxes overlap its own, in their order: only those can
/// touch its faces. One sweep along `axis`.
std::vector<std::vector<size_t>> overlapsOf(const std::vector<Cutter>& cutters,
                                            const std::vector<size_t>& order, int axis) {
    std::vector<std::vector<size_t>> overlaps(cutters.size());
    std::vector<size_t> open;
    for (size_t i : order) {
        const Box& box = cutters[i].box;
        size_t kept = 0;
        for (size_t j : open) {
            if (cutters[j].box.hi[axis] < box.lo[axis]) continue;  // passed for good
            open[kept++] = j;
            if (!cutters[j].box.overlaps(box)) continue;
            overlaps[i].push_back(j);
            overlaps[j].push_back(i);
        }
        open.resize(kept);
        open.push_back(i);
    }
    for (auto& list : overlaps) std::sort(list.begin(), list.end());
    return overlaps;
}

/// Six times the volume that the polygons enclose, negative for a solid turned inside out.
double signedVolume(const CsgPolygons& polygons) {
    if (polygons.empty()) return 0;
    const util::Vec3 origin = polygons.front().vertices.front().position;
    double sum = 0;
    for (const auto& polygon : polygons) {
        const auto& v = polygon.vertices;
        for (size_t k = 2; k < v.size(); ++k) {
            const util::Vec3 a = v[0].position - origin, b = v[k - 1].position - origin,
                             c = v[k].position - origin;
            sum += util::dot(a, util::cross(b, c));
        }
    }
    return sum;
}

/// Sends the parts of `piece` outside `box` to `outside` and the part inside to `inside`.
void cutToBox(CsgPolygon&& piece, const Box& box, CsgPolygons& outside, CsgPolygons& inside) {
    const CsgPlane faces[] = {{{1, 0, 0}, box.hi.x}, {{-1, 0, 0}, -box.lo.x},
                              {{0, 1, 0}, box.hi.y}, {{0, -1, 0}, -box.lo.y},
                              {{0, 0, 1}, box.hi.z}, {{0, 0, -1}, -box.lo.z}};
    CsgPolygons current;
    current.push_back(std::move(piece));
    for (const auto& face : faces) {
        CsgPolygons kept;
        for (auto& polygon : current) {
            splitInto(face, std::move(polygon), kept, kept, outside, kept);
        }
        current = std::move(kept);
        if (current.empty()) return;
    }
    append(inside, std::move(current));
}

// The coplanar rules below give the surface that subtracting the union of the volumes gives:
// where a solid face lies on a volume's face that points the same way, the hole reaches the face
// and removes it; where two volumes share a face that points the same way, the earlier volume's
// stays; faces that two volumes or a volume and the solid share the other way round are inside.
constexpr CoplanarRule kSolidAgainstVolume{true, false};
constexpr CoplanarRule kAgainstEarlierVolume{true, true};
constexpr CoplanarRule kAgainstLaterVolume{false, true};
constexpr CoplanarRule kVolumeAgainstSolid{false, false};

/// The solid's pieces as the sweep along one axis meets them: waiting until a cutter's box reaches
/// them, then open while a cutter may still touch them, then done. Cutters come in order of the
/// start of their boxes, so a piece that ends before a cutter begins is done for good; each cutter
/// thus looks only at the pieces around it, and the cut grows with the number of cutters, not
/// with its square.
class PieceSweep {
public:
    PieceSweep(CsgPolygons pieces, int axis, const CsgPolygonSink& done)
        : axis_(axis), done_(done) {
        waiting_.reserve(pieces.size());
        for (auto& piece : pieces) {
            const Box box = boxOf(piece);
            waiting_.push_back({std::move(piece), box});
        }
        // Last first, so that the next to open is at the back.
        std::sort(waiting_.begin(), waiting_.end(), [this](const Piece& a, const Piece& b) {
            return a.box.lo[axis_] > b.box.lo[axis_];
        });
    }

    /// Takes out the parts of the open pieces that lie in `box`; the parts outside stay open.
    CsgPolygons takeWithin(const Box& box) {
        while (!waiting_.empty() && waiting_.back().box.lo[axis_] <= box.hi[axis_]) {
            open_.push_back(std::move(waiting_.back()));
            waiting_.pop_back();
        }
        CsgPolygons outside, within;
        size_t kept = 0;
        for (auto& piece : open_) {
            if (piece.box.hi[axis_] < box.lo[axis_]) {
                done_(std::move(piece.polygon));
            } else if (piece.box.overlaps(box)) {
                cutToBox(std::move(piece.polygon), box, outside, within);
            } else {
                if (&open_[kept] != &piece) open_[kept] = std::move(piece);
                ++kept;
            }
        }
        open_.resize(kept);
        putBack(std::move(outside));
        return within;
    }

    /// Parts that a cutter has cut; a later cutter may still meet them.
    void putBack(CsgPolygons polygons) {
        for (auto& polygon : polygons) {
            const Box box = boxOf(polygon);
            open_.push_back({std::move(polygon), box});
        }
    }

    void finish() {
        for (auto* list : {&open_, &waiting_}) {
            for (auto& piece : *list) done_(std::move(piece.polygon));
            list->clear();
        }
    }

private:
    struct Piece {
        CsgPolygon polygon;
        Box box;
    };

    int axis_;
    std::vector<Piece> waiting_;
    std::vector<Piece> open_;
    const CsgPolygonSink& done_;
};

/// A cutter's faces that stay in the result: outside the volumes that overlap it (shared faces
/// by the coplanar rules) and inside the solid, turned to face into the hole.
CsgPolygons revealsOf(const std::vector<Cutter>& cutters, size_t member,
                      const std::vector<size_t>& overlapping, const CsgNode& solidTree) {
    CsgPolygons faces = cutters[member].polygons;
    for (size_t other : overlapping) {
        if (faces.empty()) break;
        CsgPolygons kept;
        cutters[other].tree->partition(std::move(faces),
                                       other < member ? kAgainstEarlierVolume : kAgainstLaterVolume,
                                       &kept, nullptr);
        faces = std::move(kept);
    }
    CsgPolygons inside;
    solidTree.partition(std::move(faces), kVolumeAgainstSolid, nullptr, &inside);
    for (auto& face : inside) face.flip();
    return inside;
}

}  // namespace

// Rule, in three steps:
// 1. Each volume with faces becomes a cutter: its triangles, turned outward when its signed volume
//    is negative, with a tree of its own and its box widened by `kVolumeMargin`. Without cutters
//    the solid's triangles are the result.
// 2. A sweep along the longest axis of the solid meets the cutters in order of where their boxes
//    start. Each cutter takes the parts of the open pieces of the solid that lie within its box
//    (cut to the box by its six planes), removes what lies inside the volume, a face on the
//    volume's surface that faces the same way included, and puts the rest back. A piece that ends
//    before the next box starts is finished.
// 3. Each cutter adds its reveals: its faces that lie outside the volumes overlapping it (of a face
//    that two volumes share facing the same way, the earlier volume's) and inside the solid,
//    turned to face into the hole.
// Invariant: the solid's pieces that reach the sink are the solid's surface outside every volume,
// and the reveals are the union's surface inside the solid, so the result is the surface of the
// solid minus the union, whatever the order of the volumes. Each cutter meets only the pieces
// and the volumes whose boxes overlap its own.
CsgMesh csgSubtractVolumes(const CsgMesh& solid, const std::vector<CsgMesh>& volumes) {
    CsgPolygons result;
    subtractVolumes(solid, volumes,
                    [&](CsgPolygon&& polygon) { result.push_back(std::move(polygon)); });
    return polygonsToMesh(result);
}

void subtractVolumes(const CsgMesh& solid, const std::vector<CsgMesh>& volumes,
                     const CsgPolygonSink& sink) {
    CsgPolygons pieces = meshToPolygons(solid);
    if (pieces.empty()) return;
    std::vector<Cutter> cutters;
    for (const auto& volume : volumes) {
        Cutter cutter{meshToPolygons(volume), nullptr, {}};
        if (cutter.polygons.empty()) continue;
        // A volume of negative size comes out mirrored, inside out; as it stands it would cut
        // away everything but itself.
        if (signedVolume(cutter.polygons) < 0) {
            for (auto& polygon : cutter.polygons) polygon.flip();
        }
        for (const auto& polygon : cutter.polygons) cutter.box.extend(boxOf(polygon));
        cutter.box.lo -= util::Vec3(kVolumeMargin, kVolumeMargin, kVolumeMargin);
        cutter.box.hi += util::Vec3(kVolumeMargin, kVolumeMargin, kVolumeMargin);
        cutter.tree = std::make_unique<CsgNode>(cutter.polygons);
        cutters.push_back(std::move(cutter));
    }
    if (cutters.empty()) {
        for (auto& piece : pieces) sink(std::move(piece));
        return;
    }

    const CsgNode solidTree(pieces);
    Box extent;
    for (const auto& piece : pieces) extent.extend(boxOf(piece));
    const int axis = longestAxis(extent);
    const std::vector<size_t> order = orderAlong(cutters, axis);
    // Each cutter removes what lies inside it from the pieces in its box; the order does not
    // change the surface that is left.
    PieceSweep sweep(std::move(pieces), axis, sink);
    for (size_t i : order) {
        CsgPolygons near = sweep.takeWithin(cutters[i].box);
        CsgPolygons kept;
        cutters[i].tree->partition(std::move(near), kSolidAgainstVolume, &kept, nullptr);
        sweep.putBack(std::move(kept));
    }
    const auto overlaps = overlapsOf(cutters, order, axis);
    sweep.finish();
    for (size_t i = 0; i < cutters.size(); ++i) {
        for (auto& face : revealsOf(cutters, i, overlaps[i], solidTree)) sink(std::move(face));
    }
}

}  // namespace kv::engine
