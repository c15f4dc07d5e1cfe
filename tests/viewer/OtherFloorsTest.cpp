/*
 * Checks how a renderer keeps further floors below its current design: where they are stacked,
 * which filler strips and cuts they carry, and what becomes of answers that come in once a floor
 * is gone. Most floors go in through addFloor, which hands setFloorDesign a design of the sample
 * project and a fresh progress record. The scripted HTTP object sets the timing: after serveAtOnce
 * a floor has its answers by the time addFloor returns, otherwise they are held until the test
 * gives them. The outcome is then read from node matrices, bounding boxes and child counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "assets/ResourceManager.h"
#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/GlTest.h"
#include "support/Paths.h"
#include "support/ProgressRecord.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using test::ProgressRecord;
using test::SampleCatalogue;
using test::ScriptedHttp;

// Ids of designs in the sample project, not floor numbers: the tests number the floors themselves,
// from 1 up.
constexpr int kGroundFloor = 101;
constexpr int kLoft = 201;

/// The sample flat's two floors, shown as other floors of a renderer, with the catalogue's
/// answers held until the test gives them.
class OtherFloorsTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        project = engine::projectFromJsonFile(test::sourcePath("samples/flat.json"));
        // addFloor dereferences what findDesign returns, so a sample without either design has to
        // stop here; a fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(project && project->findDesign(kGroundFloor) && project->findDesign(kLoft));
        renderer = std::make_shared<FloorplanRenderer>(http);
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
    }

    // The record is shared with the progress callback, so counts that come in after the return
    // still show in the caller's pointer.
    std::shared_ptr<ProgressRecord> addFloor(int number, float height, int designId) {
        auto progress = std::make_shared<ProgressRecord>();
        renderer->setFloorDesign(number, height, *project->findDesign(designId),
                                 ProgressRecord::into(progress));
        return progress;
    }

    static void expectBalanced(ProgressRecord& progress) {
        EXPECT_TRUE(progress.balanced(2)) << progress.done << "/" << progress.total;
    }

    // Element 13 of the column-major matrix is the y translation, relative to the parent node. The
    // floor must have been added before.
    float floorY(int number) { return renderer->otherFloors().at(number)->node->localMatrix[13]; }

    // A layer that is missing counts as empty, so an expected 0 holds whether the layer was never
    // made or has nothing in it.
    size_t childCount(const std::shared_ptr<scenegraph::Node>& node, const std::string& name) {
        const auto found = node->findChild(name);
        return found ? found->getChildren().size() : 0;
    }

    std::unique_ptr<engine::Kvml> project;
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    std::shared_ptr<FloorplanRenderer> renderer;
};

TEST_F(OtherFloorsTest, FloorsStackBelowAtTheirHeightsWithAndWithoutSpacing) {
    SampleCatalogue::serveAtOnce(*http);
    const auto ground = addFloor(1, 2.8f, kGroundFloor);
    const auto loft = addFloor(2, 3.0f, kLoft);
    expectBalanced(*ground);
    expectBalanced(*loft);
    ASSERT_EQ(renderer->otherFloorsNode()->getChildren().size(), 2u);

    // The highest number right below the current floor, each 0.2 of slab apart.
    EXPECT_NEAR(floorY(2), -3.2f, 1e-5f);
    // Floor 2 lies at -(3.0 + 0.2) = -3.2; floor 1 goes another 2.8 + 0.2 down, to -6.2.
    EXPECT_NEAR(floorY(1), -6.2f, 1e-5f);

    // Asking also clears the request, so this call discards what adding the floors left behind and
    // the next answer can only come from the new spacing.
    renderer->needsRender();
    renderer->setFloorSpacing(0.5f);
    EXPECT_TRUE(renderer->needsRender());
    // The spacing counts once for each gap above a floor: -3.2 - 0.5 for floor 2, -6.2 - 2 * 0.5
    // for floor 1.
    EXPECT_NEAR(floorY(2), -3.7f, 1e-5f);
    EXPECT_NEAR(floorY(1), -7.2f, 1e-5f);
    for (const auto& [number, floor] : renderer->otherFloors()) {
        EXPECT_FALSE(floor->fillerNode->ownVisible) << number;
    }
    renderer->render();
    renderer->needsRender();
    renderer->setFloorSpacing(0.5f);
    EXPECT_FALSE(renderer->needsRender()) << "the same spacing again changes nothing";

    // Spacing has a small tolerance: 0.0001 still counts as closed up and shows the strips, 0.001
    // hides them.
    for (const auto& [spacing, fillers] : {std::pair{0.0001f, true}, std::pair{0.001f, false}}) {
        renderer->setFloorSpacing(spacing);
        EXPECT_EQ(renderer->otherFloors().at(1)->fillerNode->ownVisible, fillers) << spacing;
    }

    // A floor added while the floors stand apart has its strips hidden too.
    renderer->setFloorSpacing(0.5f);
    addFloor(3, 2.5f, kGroundFloor);
    EXPECT_FALSE(renderer->otherFloors().at(3)->fillerNode->ownVisible);
    // Floor 3, with the highest number, pushes the other two down by its 2.5 + 0.2, so the stack
    // is built anew for the heights expected below.
    renderer->clearOtherFloors();
    addFloor(1, 2.8f, kGroundFloor);
    addFloor(2, 3.0f, kLoft);

    // Shown, the floors' boxes join the renderer's at their offsets: the ground floor's base
    // lies 2.8 + 0.2 + 3.0 + 0.2 and twice the spacing below.
    renderer->setFloorSpacing(0);
    EXPECT_FALSE(renderer->areOtherFloorsVisible());
    renderer->setOtherFloorsVisible(true);
    EXPECT_TRUE(renderer->areOtherFloorsVisible());
    // No frame has been drawn since the floors were shown: the bounds take them in at once.
    EXPECT_NEAR(renderer->bounds().min.y, -6.2f, 0.01f);
    renderer->render();
    {
        const auto lock = renderer->scenegraph()->lockScene();
        const auto box = renderer->otherFloors().at(1)->node->getBoundingBox(true);
        EXPECT_NEAR(box.min.y, -6.2f, 0.06f) << "the ground floor's slab stands on its base";
    }

    // Every floor's items are in the scene: furniture and structure under their layers.
    const auto groundNode = renderer->otherFloors().at(1)->node;
    EXPECT_GT(childCount(groundNode, "items_2"), 10u);
    EXPECT_GE(childCount(groundNode, "structures_2"), 1u) << "the stair";
    // The node carries the design's id, 101, while the floor number 1 is the key in the map.
    EXPECT_EQ(groundNode->extras.at("kv_design_id").intValue, kGroundFloor);
}

TEST_F(OtherFloorsTest, WallsThatReachTheStoreyGetAFillerStrip) {
    test::DesignBuilder builder;
    builder.room({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, 0.2f, 2.8f);
    // Only the first wall, along plan y = 0, reaches the storey: within half a millimetre. Each
    // other one is short at one end.
    auto& walls = builder.design()->walls;
    walls[0]->heightB = 2.8005f;
    walls[1]->heightB = 2.7f;
    walls[2]->heightA = 2.7f;
    // Only a centimetre short, so that a tolerance much wider than the first wall's half
    // millimetre would show up as a second strip.
    walls[3]->heightB = 2.79f;
    SampleCatalogue::serveAtOnce(*http);
    // The design comes from the builder and not from the project, so addFloor, which looks designs
    // up by id, cannot be used.
    renderer->setFloorDesign(1, 2.8f, *builder.design(), {});
    const auto& floor = renderer->otherFloors().at(1);
    const auto lock = renderer->scenegraph()->lockScene();
    const auto box = floor->fillerNode->getBoundingBox(false);
    ASSERT_FALSE(box.empty);
    // The strip fills the slab above the storey, from 2.8 to 2.8 + 0.2.
    EXPECT_NEAR(box.min.y, 2.8f, 1e-3f);
    EXPECT_NEAR(box.max.y, 3.0f, 1e-3f);
    // Mesh space: plan x, height, plan y. One strip along the first wall.
    EXPECT_NEAR(box.max.x - box.min.x, 4.0f, 0.25f);
    // A strip along any other wall would stretch the box to about 3 in this direction.
    EXPECT_LT(box.max.z - box.min.z, 0.25f);
}

TEST_F(OtherFloorsTest, XRayWallsGoingOffLeaveOtherFloorsUncut) {
    SampleCatalogue::serveAtOnce(*http);
    renderer->setDesign(*project->findDesign(kLoft), true, false, {});
    addFloor(1, 2.8f, kGroundFloor);
    renderer->setOtherFloorsVisible(true);
    // A height of -1 is a cut in force, not a mark for none, so the checks below can tell it from
    // kNoCut.
    renderer->setCutSection(-1);
    renderer->setXRayWallsEnabled(true);
    // A frame with x-ray walls on comes first, so that switching them off has something to put
    // back.
    renderer->render();
    renderer->setXRayWallsEnabled(false);

    const auto lock = renderer->scenegraph()->lockScene();
    const auto& floor = *renderer->otherFloors().at(1);
    // Without records the loops below would check nothing and pass.
    ASSERT_FALSE(floor.wallRecords.empty());
    EXPECT_EQ(floor.node->cutHeight, scenegraph::kNoCut);
    for (const XRayWallData& record : floor.wallRecords) {
        for (const auto& node : record.nodes) {
            EXPECT_EQ(node->cutHeight, scenegraph::kNoCut) << record.name << " " << node->name;
        }
    }
    // The current floor's walls keep the cut.
    ASSERT_FALSE(renderer->wallRecords().empty());
    for (const auto& [name, record] : renderer->wallRecords()) {
        for (const auto& node : record.nodes) EXPECT_EQ(node->cutHeight, -1) << name;
    }
}

TEST_F(OtherFloorsTest, AnswersForAReplacedOrClearedFloorAreDroppedAndStillCount) {
    const auto first = addFloor(1, 2.8f, kGroundFloor);
    // The kept pointer holds the first floor's node alive once the second call has taken it out of
    // the tree, so that an item added to it by mistake could still be counted.
    const auto firstNode = renderer->otherFloors().at(1)->node;
    const auto second = addFloor(1, 2.8f, kGroundFloor);
    EXPECT_EQ(renderer->otherFloorsNode()->getChildren().size(), 1u);
    SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival);
    // Answers that are dropped must still be counted, or the progress of a replaced floor would
    // never reach its total.
    expectBalanced(*first);
    expectBalanced(*second);
    EXPECT_EQ(childCount(firstNode, "items_2"), 0u) << "the replaced floor takes no items";
    EXPECT_GT(childCount(renderer->otherFloors().at(1)->node, "items_2"), 10u);

    // Records kept from the answers above would come at once, while the floor is still wanted.
    renderer->resourceManager()->clearCaches();
    const auto late = addFloor(2, 3.0f, kLoft);
    const auto lateNode = renderer->otherFloors().at(2)->node;
    // Switched on before the clearing, so that the last check shows whether clearing leaves the
    // setting alone.
    renderer->setOtherFloorsVisible(true);
    renderer->clearOtherFloors();
    SampleCatalogue::answerHeldFromThreads(*http, 3);
    expectBalanced(*late);
    EXPECT_EQ(childCount(lateNode, "items_2"), 0u);
    EXPECT_TRUE(renderer->otherFloors().empty());
    EXPECT_TRUE(renderer->otherFloorsNode()->getChildren().empty());
    EXPECT_TRUE(renderer->areOtherFloorsVisible()) << "cleared, it stays shown";
}

}  // namespace
}  // namespace kv::viewer
