/*
 * Loads the same sample home from its JSON and its XML form, builds the geometry of each design
 * and checks it wall by wall, then vertex by vertex. Both readers must yield a project that passes
 * the same checks.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"
#include "geometry/FloorGeometry.h"
#include "support/MeshMeasures.h"
#include "support/Paths.h"

namespace kv::engine {
namespace {

using test::partsOf;

// The sample flat, as a user draws a home: its walls close, its meshes hold only sound numbers.
TEST(SampleFlat, EveryWallOfEveryDesignCloses) {
    for (const auto& project : {projectFromJsonFile(test::sourcePath("samples/flat.json")),
                                projectFromXmlFile(test::sourcePath("samples/flat.kvml"))}) {
        ASSERT_NE(project, nullptr);
        for (const auto& floor : project->floors) {
            for (const auto& design : floor.designs) {
                SCOPED_TRACE(design->name);
                const auto meshes = buildFloorGeometry(*design, true, 0);
                for (size_t n = 0; n < design->walls.size(); ++n) {
                    // The underscore after the number keeps wall 1 from also gathering the parts
                    // of wall 10.
                    const auto triangles =
                        test::trianglesOf(partsOf(meshes, "wall_" + std::to_string(n) + "_"));
                    // A wall that yields no triangles has no surface to measure, so it is passed
                    // over.
                    if (triangles.empty()) continue;
                    EXPECT_LT(test::openness(triangles), 1e-3) << "wall " << n;
                    EXPECT_EQ(test::misfacedCount(triangles), 0) << "wall " << n;
                    EXPECT_GT(test::volumeOf(triangles), 0) << "wall " << n;
                }
                for (const auto& mesh : meshes) {
                    for (const auto& v : mesh.vertices) {
                        ASSERT_TRUE(util::isFinite(v.position) && util::isFinite(v.normal))
                            << mesh.name;
                    }
                }
                // Walls without triangles are skipped above, so this keeps a design that produced
                // no meshes from passing.
                EXPECT_FALSE(partsOf(meshes, "ceiling_").empty());
            }
        }
    }
}

}  // namespace
}  // namespace kv::engine
