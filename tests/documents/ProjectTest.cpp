/*
 * Checks how a project finds designs by id and by floor, on projects put together in memory by the
 * two helpers instead of read from markup. Results are compared as pointers, which tells apart
 * designs that share an id.
 */
#include "documents/Kvml.h"

#include <gtest/gtest.h>

namespace kv::engine {
namespace {

std::shared_ptr<model::Design> design(int32_t id) {
    return std::make_shared<model::Design>(id, "design " + std::to_string(id), true);
}

Floor floor(int32_t id, std::vector<std::shared_ptr<model::Design>> designs) {
    Floor result;
    result.id = id;
    result.designs = std::move(designs);
    return result;
}

TEST(Project, WithoutDesignsEveryLookUpIsEmpty) {
    Kvml project;
    EXPECT_FALSE(project.findDesign(0));
    EXPECT_FALSE(project.firstDesign());
    EXPECT_FALSE(project.firstDesignOfFloor(0));
    project.floors = {floor(1, {}), floor(2, {})};
    EXPECT_FALSE(project.findDesign(0));
    EXPECT_FALSE(project.firstDesign());
    EXPECT_FALSE(project.firstDesignOfFloor(1));
}

TEST(Project, FindDesignTakesTheEarliestOfEqualIds) {
    Kvml project;
    const auto earlier = design(5);
    // Id 5 occurs on both floors, and the one on the earlier floor is expected.
    project.floors = {floor(1, {design(4), earlier}), floor(2, {design(5)})};
    EXPECT_EQ(project.findDesign(5), earlier);
    EXPECT_FALSE(project.findDesign(6));
}

TEST(Project, FirstDesignOfFloorPassesOverFloorsWithoutDesigns) {
    Kvml project;
    const auto first = design(1);
    const auto second = design(2);
    // Two floors share the id 3, and the search goes on past the empty one. Asking for floor 0
    // gives the project's first design, even though a floor with id 0 holds another.
    project.floors = {floor(3, {}), floor(3, {first}), floor(0, {second})};
    EXPECT_EQ(project.firstDesignOfFloor(3), first);
    EXPECT_EQ(project.firstDesignOfFloor(0), first);
    EXPECT_EQ(project.firstDesign(), first);
    EXPECT_FALSE(project.firstDesignOfFloor(4));
}

TEST(Project, ADesignOutlivesItsProject) {
    auto project = std::make_unique<Kvml>();
    project->floors = {floor(1, {design(8)})};
    const auto kept = project->findDesign(8);
    // From here on the returned shared pointer alone keeps the design alive.
    project.reset();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "design 8");
}

}  // namespace
}  // namespace kv::engine
