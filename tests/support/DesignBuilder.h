#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documents/Design.h"

// Small designs made in code, for the geometry tests: walls with their openings and decorations,
// and areas, placed in a frame that can be turned and moved so that each case runs anywhere.

namespace kv::test {

namespace model = engine::model;

/// Turns plan points by `degrees` about the origin, then moves them by `offset`.
struct PlanFrame {
    float degrees = 0;
    util::Vec2 offset;

    util::Vec3 operator()(const util::Vec3& p) const;
    util::Vec2 operator()(const util::Vec2& p) const;
    /// A direction turned only.
    util::Vec2 turn(const util::Vec2& d) const;
};

class DesignBuilder {
public:
    explicit DesignBuilder(PlanFrame frame = {}) : frame_(frame) {}

    /// A straight wall, 0.2 m thick and 2.5 m high, from `a` to `b` (base elevations in z).
    model::Wall& wall(const util::Vec3& a, const util::Vec3& b, float thickness = 0.2f,
                      float height = 2.5f);
    model::Wall& curvedWall(const util::Vec3& a, const util::Vec3& b, const util::Vec3& control,
                            float thickness = 0.2f, float height = 2.5f);
    /// Closed rooms: walls from each corner to the next.
    void room(const std::vector<util::Vec3>& corners, float thickness = 0.2f, float height = 2.5f);

    /// An opening of `wall` at `t`, `width` wide and `height` high, standing at `elevation`.
    model::Opening& opening(model::Wall& wall, float t, const std::string& code, float width,
                            float height, float elevation = 0, const std::string& type = "door");

    /// A floor area ("generated_area") or surface ("custom_area") with straight edges.
    model::Area& area(const std::vector<util::Vec3>& outline,
                      const std::string& type = "generated_area");

    const PlanFrame& frame() const { return frame_; }
    std::shared_ptr<model::Design> design() const { return design_; }

private:
    PlanFrame frame_;
    std::shared_ptr<model::Design> design_ = std::make_shared<model::Design>();
};

/// A grid of rooms of 4 m by 3 m, each side its own wall, about `walls` walls in all, with a door
/// in every second wall and a floor area in every room.
std::shared_ptr<model::Design> gridOfRooms(int walls);

}  // namespace kv::test
