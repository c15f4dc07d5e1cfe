/*
 * Builds small in-memory designs for the geometry tests. Wall ends, control points and area
 * outlines pass through the builder's PlanFrame, so one case can run at different angles and
 * places. An opening takes its direction and depth from a wall that is already placed, so the wall
 * has to exist first, and later changes to it do not reach the opening. Elements are held by
 * shared pointers, so a returned reference stays valid while more are added.
 */
#include "support/DesignBuilder.h"

#include <cmath>

namespace kv::test {

// Rotates from x towards y: at 90 degrees (1, 0) becomes (0, 1), up to rounding.
util::Vec2 PlanFrame::turn(const util::Vec2& d) const {
    const double r = degrees * util::kPi / 180;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(c * d.x - s * d.y), static_cast<float>(s * d.x + c * d.y)};
}

util::Vec2 PlanFrame::operator()(const util::Vec2& p) const {
    // The turn comes first, so the offset itself is not rotated: 90 degrees and offset (5, 0) take
    // (1, 0) to (5, 1).
    return turn(p) + offset;
}

util::Vec3 PlanFrame::operator()(const util::Vec3& p) const {
    return {(*this)(p.xy()), p.z};
}

model::Wall& DesignBuilder::wall(const util::Vec3& a, const util::Vec3& b, float thickness,
                                 float height) {
    auto wall = std::make_shared<model::Wall>();
    wall->a = frame_(a);
    wall->b = frame_(b);
    wall->thickness = thickness;
    wall->heightA = wall->heightB = height;
    design_->walls.push_back(wall);
    return *wall;
}

model::Wall& DesignBuilder::curvedWall(const util::Vec3& a, const util::Vec3& b,
                                       const util::Vec3& control, float thickness, float height) {
    model::Wall& w = wall(a, b, thickness, height);
    w.curved = true;
    w.c = frame_(control);
    return w;
}

void DesignBuilder::room(const std::vector<util::Vec3>& corners, float thickness, float height) {
    for (size_t i = 0; i < corners.size(); ++i) {
        // The modulo closes the ring: with four corners the last wall runs from corner 3 to corner
        // 0.
        wall(corners[i], corners[(i + 1) % corners.size()], thickness, height);
    }
}

model::Opening& DesignBuilder::opening(model::Wall& wall, float t, const std::string& code,
                                       float width, float height, float elevation,
                                       const std::string& type) {
    auto opening = std::make_shared<model::Opening>();
    opening->type = type;
    opening->assetId = code;
    opening->t = t;
    opening->size = {width, wall.thickness, height};
    opening->position.z = elevation;
    const util::Vec2 d = wall.b.xy() - wall.a.xy();
    // Plan angle of the wall in degrees; the frame's turn is already in it, so it must not be
    // added again.
    opening->rotation.z = static_cast<float>(std::atan2(d.y, d.x) * 180 / util::kPi);
    opening->frameColor = opening->doorColor = "#FFFFFF";
    // Read before the push, so it equals the opening's position in `objects`.
    opening->index = static_cast<int32_t>(design_->objects.size());
    // Wall and design share one object, so an edit through the returned reference shows in both.
    wall.openings.push_back(opening);
    design_->objects.push_back(opening);
    return *opening;
}

model::Area& DesignBuilder::area(const std::vector<util::Vec3>& outline, const std::string& type) {
    auto area = std::make_shared<model::Area>();
    area->type = type;
    for (size_t i = 0; i < outline.size(); ++i) {
        model::PolyPoint p;
        p.point = frame_(outline[i]);
        p.next = frame_(outline[(i + 1) % outline.size()]);
        area->points.push_back(p);
    }
    design_->areas.push_back(area);
    return *area;
}

std::shared_ptr<model::Design> gridOfRooms(int walls) {
    // A grid of n by n rooms has 2n(n + 1) walls; this solves for n and rounds. For 24 walls, (7 -
    // 1) / 2 = 3; for 30, 3.4 rounds to 3 and gives 24 walls.
    const int side = static_cast<int>(std::round((std::sqrt(1 + 2.0 * walls) - 1) / 2));
    DesignBuilder b;
    int count = 0;
    const auto wall = [&](util::Vec3 a, util::Vec3 c) {
        auto& w = b.wall(a, c);
        if (count++ % 2 == 0) b.opening(w, 0.5f, "", 0.9f, 2.1f, 0, "door");
    };
    for (int row = 0; row <= side; ++row) {
        // The extra row and column add no rooms, just the walls that close the far edges.
        for (int column = 0; column <= side; ++column) {
            const float x = column * 4.0f, y = row * 3.0f;
            if (column < side) wall({x, y, 0}, {x + 4, y, 0});
            if (row < side) wall({x, y, 0}, {x, y + 3, 0});
            if (row < side && column < side) {
                b.area({{x + 0.1f, y + 0.1f, 0},
                        {x + 3.9f, y + 0.1f, 0},
                        {x + 3.9f, y + 2.9f, 0},
                        {x + 0.1f, y + 2.9f, 0}});
            }
        }
    }
    return b.design();
}

}  // namespace kv::test
