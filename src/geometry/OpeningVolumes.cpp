#include "geometry/OpeningVolumes.h"

#include <cmath>
#include <string>

#include "foundation/Units.h"

namespace kv::engine {
namespace {

using util::kDegreesToRadians;
using util::Vec2;
using util::Vec3;

constexpr float kBack = 1;   // slot of the back halves of the reveals
constexpr float kFront = 2;  // slot of the front halves
constexpr float kOther = 0;  // slot of every other face
/// How much deeper than its wall a volume is made, m.
constexpr float kExtraDepth = 0.5f;
/// The rise of a flattened arch, m.
constexpr float kFlatArchRise = 0.5f;

/// The angle `fraction` × `factor` × pi, formed as the builders of these shapes always have: the
/// fraction in single precision, the product in double, rounded to single.
float angleOf(int numerator, int denominator, double factor) {
    const float fraction = static_cast<float>(numerator) / static_cast<float>(denominator);
    return static_cast<float>(static_cast<double>(fraction) * util::kPi * factor);
}

int32_t add(MeshData& mesh, const Vec3& position, const Vec3& normal, float u, float v,
            float slot) {
    mesh.vertices.push_back({position, normal, u, v, slot});
    return static_cast<int32_t>(mesh.vertices.size() - 1);
}

/// Four vertices of one outline point through the wall, at z = +hd, 0, 0, -hd (front first) or
/// -hd, 0, 0, +hd (back first); the z = 0 pair once of each half. Returns the first index.
struct BlockStyle {
    bool backFirst = false;
    float frontSlot = kFront;
    float backSlot = kBack;
};
template <class Uv>
int32_t addBlock(MeshData& mesh, const Vec2& p, float hd, const Vec3& normal,
                 const BlockStyle& style, Uv uvAt) {
    const float zs[4] = {style.backFirst ? -hd : hd, 0, 0, style.backFirst ? hd : -hd};
    const bool frontFirst = !style.backFirst;
    int32_t first = -1;
    for (int k = 0; k < 4; ++k) {
        const bool front = (k < 2) == frontFirst;
        const Vec2 uv = uvAt(zs[k]);
        const int32_t i = add(mesh, {p.x, p.y, zs[k]}, normal, uv.x, uv.y,
                              front ? style.frontSlot : style.backSlot);
        if (k == 0) first = i;
    }
    return first;
}

void addQuad(MeshData& mesh, int32_t a, int32_t b, int32_t c, int32_t d) {
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(c, d, a);
}

/// One point of an outline swept through the wall: a block with the texture coordinates (z, s),
/// s the running length along the outline, then the rims of the front and back caps.
void addTubePoint(MeshData& mesh, const Vec2& p, const Vec3& normal, float hd, float s) {
    addBlock(mesh, p, hd, normal, {}, [s](float z) { return Vec2(z, s); });
    add(mesh, {p.x, p.y, hd}, {0, 0, 1}, 0, 0, kFront);
    add(mesh, {p.x, p.y, -hd}, {0, 0, -1}, 0, 0, kBack);
}

void joinTubePoints(MeshData& mesh, int32_t b, int32_t c) {
    mesh.addTriangle(b + 3, b + 2, c + 2);
    mesh.addTriangle(c + 2, c + 3, b + 3);
    mesh.addTriangle(b + 1, b, c);
    mesh.addTriangle(c, c + 1, b + 1);
}

/// An arch on a rectangle, in volume space: its right-hand points from the top down (the
/// left-hand ones mirror them), and whether it met the floor, which leaves out the vertical sides.
struct ArchPoint {
    Vec2 p;
    Vec3 normal;
    float s = 0;  ///< Running length from the top, over the points as they were before a clip.
};
struct Arch {
    float hw = 0, h = 0, hd = 0, rise = 0;
    std::vector<ArchPoint> points;
    bool clipped = false;
};

Vec2 mirrored(const Vec2& p) {
    return {-p.x, p.y};
}

Arch archOf(const Vec3& size, bool flatArch) {
    // Points of half the arch, from its crown down to its side in steps of 9 degrees.
    constexpr int kArchPoints = 10;
    Arch arch;
    arch.hw = size.x * 0.5f;
    arch.h = size.y;
    arch.hd = size.z * 0.5f;
    arch.rise = flatArch ? kFlatArchRise : arch.hw;
    Vec2 previous(0, arch.h);
    float s = 0;
    for (int k = 0; k < kArchPoints && !arch.clipped; ++k) {
        const float a = angleOf(k + 1, 20, 1);
        Vec2 p(arch.hw * std::sin(a), arch.rise * std::cos(a) + arch.h - arch.rise);
        s += util::length(p - previous);
        if (p.y <= 0) {
            // Where the segment from the previous point meets the floor, and the arch ends.
            p = {p.x - (previous.x - p.x) * p.y / (previous.y - p.y), 0};
            arch.clipped = true;
        }
        arch.points.push_back({p, util::normalize(Vec3(p.x, arch.rise * std::cos(a), 0)), s});
        previous = p;
    }
    return arch;
}

/// The cap vertices of the arched volume, each a back vertex followed by its front twin.
struct ArchCaps {
    int32_t centre = 0;
    std::vector<int32_t> right, left;
    int32_t cornerRight = -1, cornerLeft = -1;
};

ArchCaps addArchCaps(MeshData& mesh, const Arch& arch) {
    const auto capPair = [&](const Vec2& p) {
        const int32_t back = add(mesh, {p.x, p.y, -arch.hd}, {0, 0, -1}, 0, 0, kOther);
        add(mesh, {p.x, p.y, arch.hd}, {0, 0, 1}, 0, 0, kOther);
        return back;
    };
    ArchCaps caps;
    caps.centre = capPair({0, 0});
    const int32_t top = capPair({0, arch.h});
    for (const auto& point : arch.points) {
        caps.right.push_back(capPair(point.p));
        caps.left.push_back(capPair(mirrored(point.p)));
    }
    if (!arch.clipped) {
        caps.cornerRight = capPair({arch.hw, 0});
        caps.cornerLeft = capPair({-arch.hw, 0});
    }
    const int32_t c = caps.centre;
    for (size_t k = 0; k < arch.points.size(); ++k) {
        const int32_t pr = k == 0 ? top : caps.right[k - 1];
        const int32_t pl = k == 0 ? top : caps.left[k - 1];
        mesh.addTriangle(c, pr, caps.right[k]);
        mesh.addTriangle(c, caps.left[k], pl);
        mesh.addTriangle(c + 1, caps.right[k] + 1, pr + 1);
        mesh.addTriangle(c + 1, pl + 1, caps.left[k] + 1);
    }
    return caps;
}

/// The vertical sides below the arch, and the cap triangles that reach down to the floor corners.
void addArchSides(MeshData& mesh, const Arch& arch, const ArchCaps& caps) {
    const float hw = arch.hw, hd = arch.hd, sideTop = arch.h - arch.rise;
    const BlockStyle style{true, kFront, kBack};
    const int32_t r0 =
        addBlock(mesh, {hw, 0}, hd, {1, 0, 0}, style, [](float z) { return Vec2(z, 0); });
    const int32_t r1 = addBlock(mesh, {hw, sideTop}, hd, {1, 0, 0}, style,
                                [&](float z) { return Vec2(z, -sideTop); });
    const int32_t l0 =
        addBlock(mesh, {-hw, 0}, hd, {-1, 0, 0}, style, [](float z) { return Vec2(-z, 0); });
    const int32_t l1 = addBlock(mesh, {-hw, sideTop}, hd, {-1, 0, 0}, style,
                                [&](float z) { return Vec2(-z, -sideTop); });
    mesh.addTriangle(r0, r1, r1 + 1);
    mesh.addTriangle(r1 + 1, r0 + 1, r0);
    mesh.addTriangle(r0 + 2, r1 + 2, r1 + 3);
    mesh.addTriangle(r1 + 3, r0 + 3, r0 + 2);
    mesh.addTriangle(l0, l0 + 1, l1 + 1);
    mesh.addTriangle(l1 + 1, l1, l0);
    mesh.addTriangle(l0 + 2, l0 + 3, l1 + 3);
    mesh.addTriangle(l1 + 3, l1 + 2, l0 + 2);

    const int32_t c = caps.centre, lastRight = caps.right.back(), lastLeft = caps.left.back();
    mesh.addTriangle(c, lastRight, caps.cornerRight);
    mesh.addTriangle(c, caps.cornerLeft, lastLeft);
    mesh.addTriangle(c + 1, caps.cornerRight + 1, lastRight + 1);
    mesh.addTriangle(c + 1, lastLeft + 1, caps.cornerLeft + 1);
}

/// The faces under the arch, from its top point down both sides.
void addArchReveal(MeshData& mesh, const Arch& arch) {
    const BlockStyle style{true, kFront, kBack};
    const int32_t top =
        addBlock(mesh, {0, arch.h}, arch.hd, {0, 1, 0}, style, [](float z) { return Vec2(0, z); });
    int32_t pr = top, pl = top;
    for (const auto& point : arch.points) {
        const int32_t r = addBlock(mesh, point.p, arch.hd, point.normal, style,
                                   [&](float z) { return Vec2(point.s, z); });
        const Vec3 leftNormal(-point.normal.x, point.normal.y, 0);
        const int32_t l = addBlock(mesh, mirrored(point.p), arch.hd, leftNormal, style,
                                   [&](float z) { return Vec2(-point.s, z); });
        mesh.addTriangle(pr, r + 1, r);
        mesh.addTriangle(pr, pr + 1, r + 1);
        mesh.addTriangle(pr + 2, r + 3, r + 2);
        mesh.addTriangle(pr + 2, pr + 3, r + 3);
        mesh.addTriangle(pl, l, l + 1);
        mesh.addTriangle(pl, l + 1, pl + 1);
        mesh.addTriangle(pl + 2, l + 2, l + 3);
        mesh.addTriangle(pl + 2, l + 3, pl + 3);
        pr = r;
        pl = l;
    }
}

/// The floor face, across the width where the arch or the sides meet the floor.
void addArchBottom(MeshData& mesh, const Arch& arch, bool isWindow) {
    const BlockStyle style{true, isWindow ? kFront : kOther, isWindow ? kBack : kOther};
    const float xEnd = arch.points.back().p.x;
    int32_t blocks[3];
    const float xs[3] = {xEnd, 0, -xEnd};
    for (int k = 0; k < 3; ++k) {
        blocks[k] = addBlock(mesh, {xs[k], 0}, arch.hd, {0, -1, 0}, style,
                             [x = xs[k]](float z) { return Vec2(x, z); });
    }
    for (int k = 0; k < 2; ++k) {
        const int32_t x = blocks[k], y = blocks[k + 1];
        mesh.addTriangle(x, y + 1, y);
        mesh.addTriangle(x, x + 1, y + 1);
        mesh.addTriangle(x + 2, y + 3, y + 2);
        mesh.addTriangle(x + 2, x + 3, y + 3);
    }
}

}  // namespace

MeshData buildEllipseOpeningVolume(const Vec3& size) {
    const float hw = size.x * 0.5f, h = size.y, hd = size.z * 0.5f, hh = h / 2;
    constexpr int kSegments = 36;  // around the ellipse, 10 degrees each
    MeshData mesh;
    const int32_t frontCentre = add(mesh, {0, hh, hd}, {0, 0, 1}, 0, 0, kOther);
    const int32_t backCentre = add(mesh, {0, hh, -hd}, {0, 0, -1}, 0, 0, kOther);
    float s = 0;
    Vec2 previous;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = angleOf(i, kSegments, 2);
        const Vec2 p(hw * std::sin(a), hh * std::cos(a) + hh);
        if (i > 0) s += util::length(p - previous);
        previous = p;
        addTubePoint(mesh, p, {std::sin(a), std::cos(a), 0}, hd, s);
        if (i == 0) continue;
        const int32_t b = 2 + 6 * (i - 1), c = 2 + 6 * i;
        joinTubePoints(mesh, b, c);
        mesh.addTriangle(c + 4, b + 4, frontCentre);
        mesh.addTriangle(b + 5, c + 5, backCentre);
    }
    return mesh;
}

MeshData buildHalfEllipseOpeningVolume(const Vec3& size, bool isWindow) {
    const float hw = size.x * 0.5f, h = size.y, hd = size.z * 0.5f;
    constexpr int kSegments = 18;  // over the half ellipse, 10 degrees each
    MeshData mesh;
    const BlockStyle bottom{false, isWindow ? kFront : kOther, isWindow ? kBack : kOther};
    const auto planUv = [](float x) { return [x](float z) { return Vec2(x, z); }; };
    const int32_t right = addBlock(mesh, {hw, 0}, hd, {0, -1, 0}, bottom, planUv(hw));
    const int32_t left = addBlock(mesh, {-hw, 0}, hd, {0, -1, 0}, bottom, planUv(-hw));
    mesh.addTriangle(right + 3, left + 2, left + 3);
    mesh.addTriangle(right + 3, right + 2, left + 2);
    mesh.addTriangle(right + 1, left, left + 1);
    mesh.addTriangle(right + 1, right, left);

    // The tube's first vertex, after the eight of the two blocks.
    constexpr int32_t kFirst = 8;
    const int32_t fanCentre = kFirst + 6 * kSegments;
    float s = 0;
    Vec2 previous;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = angleOf(i, kSegments, 1);
        const Vec2 p(-hw * std::cos(a), h * std::sin(a));
        if (i > 0) s += util::length(p - previous);
        previous = p;
        addTubePoint(mesh, p, {-std::cos(a), std::sin(a), 0}, hd, s);
    }
    for (int i = 1; i <= kSegments; ++i) {
        const int32_t b = kFirst + 6 * (i - 1), c = kFirst + 6 * i;
        joinTubePoints(mesh, b, c);
        if (i == kSegments) continue;
        mesh.addTriangle(c + 4, b + 4, fanCentre + 4);
        mesh.addTriangle(b + 5, c + 5, fanCentre + 5);
    }
    return mesh;
}

MeshData buildArchedOpeningVolume(const Vec3& size, bool flatArch, bool isWindow) {
    const Arch arch = archOf(size, flatArch);
    MeshData mesh;
    const ArchCaps caps = addArchCaps(mesh, arch);
    if (!arch.clipped) addArchSides(mesh, arch, caps);
    addArchReveal(mesh, arch);
    addArchBottom(mesh, arch, isWindow);
    return mesh;
}

MeshData buildBoxOpeningVolume(const Vec3& size, bool isWindow) {
    const float hw = size.x * 0.5f, h = size.y, hd = size.z * 0.5f;
    const float bottomFront = isWindow ? kFront : kOther;
    const float bottomBack = isWindow ? kBack : kOther;
    enum class Uv { None, Side, NegatedSide, Plan };
    const struct {
        Vec3 corners[4];
        Vec3 normal;
        Uv uv;
        float slot;
    } quads[] = {
        {{{-hw, h, hd}, {-hw, 0, hd}, {hw, 0, hd}, {hw, h, hd}}, {0, 0, 1}, Uv::None, kFront},
        {{{hw, 0, hd}, {hw, 0, 0}, {hw, h, 0}, {hw, h, hd}}, {1, 0, 0}, Uv::Side, kFront},
        {{{-hw, 0, 0}, {-hw, 0, hd}, {-hw, h, hd}, {-hw, h, 0}},
         {-1, 0, 0},
         Uv::NegatedSide,
         kFront},
        {{{-hw, h, hd}, {hw, h, hd}, {hw, h, 0}, {-hw, h, 0}}, {0, 1, 0}, Uv::Plan, kFront},
        {{{hw, 0, hd}, {-hw, 0, hd}, {-hw, 0, 0}, {hw, 0, 0}}, {0, -1, 0}, Uv::Plan, bottomFront},
        {{{hw, 0, 0}, {hw, 0, -hd}, {hw, h, -hd}, {hw, h, 0}}, {1, 0, 0}, Uv::Side, kBack},
        {{{hw, 0, -hd}, {-hw, 0, -hd}, {-hw, h, -hd}, {hw, h, -hd}}, {0, 0, -1}, Uv::None, kBack},
        {{{-hw, 0, -hd}, {-hw, 0, 0}, {-hw, h, 0}, {-hw, h, -hd}},
         {-1, 0, 0},
         Uv::NegatedSide,
         kBack},
        {{{-hw, h, 0}, {hw, h, 0}, {hw, h, -hd}, {-hw, h, -hd}}, {0, 1, 0}, Uv::Plan, kBack},
        {{{hw, 0, 0}, {-hw, 0, 0}, {-hw, 0, -hd}, {hw, 0, -hd}}, {0, -1, 0}, Uv::Plan, bottomBack},
    };
    MeshData mesh;
    for (const auto& quad : quads) {
        int32_t first = -1;
        for (const Vec3& p : quad.corners) {
            Vec2 uv;
            switch (quad.uv) {
            case Uv::None: break;
            case Uv::Side: uv = {p.z, 1 - p.y}; break;
            case Uv::NegatedSide: uv = {-p.z, 1 - p.y}; break;
            case Uv::Plan: uv = {p.x, p.z}; break;
            }
            const int32_t i = add(mesh, p, quad.normal, uv.x, uv.y, quad.slot);
            if (first < 0) first = i;
        }
        addQuad(mesh, first, first + 1, first + 2, first + 3);
    }
    return mesh;
}

MeshData buildOpeningMesh(const model::Opening& opening, bool deeper) {
    const Vec3 size(opening.size.x, opening.size.z, opening.size.y + (deeper ? kExtraDepth : 0));
    const bool isWindow = opening.type == "window";
    const std::string& code = opening.assetId;
    MeshData mesh = code == "7000"   ? buildEllipseOpeningVolume(size)
                    : code == "7001" ? buildArchedOpeningVolume(size, false, isWindow)
                    : code == "7002" ? buildHalfEllipseOpeningVolume(size, isWindow)
                    : code == "5178" || code == "223"
                        ? buildArchedOpeningVolume(size, true, isWindow)
                        : buildBoxOpeningVolume(size, isWindow);
    const float theta = opening.rotation.z * kDegreesToRadians;
    const float c = std::cos(theta), s = std::sin(theta);
    for (auto& vertex : mesh.vertices) {
        const Vec3 p = vertex.position, n = vertex.normal;
        vertex.position = {c * p.x - s * p.z + opening.position.x, p.y + opening.position.z,
                           s * p.x + c * p.z + opening.position.y};
        vertex.normal = {c * n.x - s * n.z, n.y, s * n.x + c * n.z};
    }
    return mesh;
}

}  // namespace kv::engine
