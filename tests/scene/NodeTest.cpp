/*
 * Exercises the node tree: building child nodes from glTF content, passing state down to
 * descendants, and finding and updating what changed. Most cases set fields or transforms on
 * nodes, run scene.update, and read back world matrices, visibility or dirty marks. An update
 * returns whether it had work to do, and it clears the marks, so several cases run one first to
 * start from a clean tree. Later cases cover local transforms, lookup by name, bounding boxes and
 * the cut height.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "models/rendering/BoundingBoxRenderable.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"
#include "support/Matchers.h"

namespace kv::viewer::scenegraph {
namespace {

using test::groupNode;
using test::IsNear;
using test::meshNode;
using util::BoundingBox;
using util::Mat4;
using util::Vec3;

std::vector<std::string> names(const std::vector<std::shared_ptr<Node>>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes) result.push_back(node->name);
    return result;
}

/// A triangle whose box is the unit cube.
std::shared_ptr<gltf::Mesh> unitCube() {
    // The first two corners alone span the box; the third lies within it.
    return test::triangleMesh({{0, 0, 0}, {1, 1, 1}, {1, 0, 0}});
}

/// parent > child > grandchild, in a scene graph of their own.
struct Chain {
    // The tests unpack this struct with structured bindings, which go by declaration order and
    // need one name for each field, so adding or reordering fields here affects them.
    Scenegraph scene;
    std::shared_ptr<Node> parent = std::make_shared<Node>("parent");
    std::shared_ptr<Node> child = std::make_shared<Node>("child");
    std::shared_ptr<Node> grandchild = std::make_shared<Node>("grandchild");

    Chain() {
        scene.addNode(parent);
        scene.addNode(child, parent);
        scene.addNode(grandchild, child);
    }
};

TEST(Node, ContentChildrenBecomeNamedChildNodes) {
    // Scaling by -1 along one axis makes the determinant negative, which is what marks a node
    // built from this matrix as mirrored.
    const Mat4 mirror = Mat4::scaling({-1, 1, 1});
    auto c = groupNode("C", {}, mirror);
    auto b = groupNode("B", {c}, Mat4::translation({0, 2, 0}));
    auto content = meshNode({unitCube()}, "content");
    content->children = {b};

    auto a = std::make_shared<Node>("A");
    a->setGltfNode(content);
    EXPECT_EQ(a->getGltfNode(), content);
    // The content's own node is represented by A itself, so only its child B becomes a new node,
    // named with the path from A.
    ASSERT_EQ(names(a->getChildren()), std::vector<std::string>{"A > B"});
    const auto nodeB = a->getChildren()[0];
    EXPECT_EQ(nodeB->getGltfNode(), b);
    EXPECT_EQ(nodeB->getParent(), a);
    EXPECT_EQ(nodeB->localMatrix, b->matrix);
    EXPECT_TRUE(nodeB->isOwnDirty());
    EXPECT_FALSE(nodeB->ownMirrored);
    ASSERT_EQ(names(nodeB->getChildren()), std::vector<std::string>{"A > B > C"});
    const auto nodeC = nodeB->getChildren()[0];
    EXPECT_TRUE(nodeC->ownMirrored);

    // A mirror below a mirror is not mirrored any more.
    a->ownMirrored = true;
    // A has no parent, so the first argument is empty. Mirroring toggles on the way down: A is
    // set, B adds nothing and stays mirrored, C adds its own mirror and cancels it.
    a->update({}, false, 0);
    EXPECT_TRUE(nodeB->effectiveMirrored);
    EXPECT_FALSE(nodeC->effectiveMirrored);
    EXPECT_THAT(nodeC->worldMatrix, IsNear(Mat4::translation({0, 2, 0}) * mirror));
}

TEST(Node, DetachedNodeReplacesItsChildrenWithNewContent) {
    auto node = std::make_shared<Node>("A");
    node->setGltfNode(groupNode("first", {groupNode("B")}));
    // Holding the old child keeps it alive after the replacement, so that its cleared parent can
    // be checked.
    const auto old = node->getChildren().at(0);
    node->setGltfNode(groupNode("second", {groupNode("C"), groupNode("D")}));
    EXPECT_EQ(names(node->getChildren()), (std::vector<std::string>{"A > C", "A > D"}));
    EXPECT_FALSE(old->getParent());
    node->setGltfNode(nullptr);
    EXPECT_TRUE(node->getChildren().empty());
}

TEST(Node, ContentThatContainsItselfEnds) {
    auto looped = groupNode("loop");
    looped->children = {looped, groupNode("leaf")};
    auto node = std::make_shared<Node>("A");
    node->setGltfNode(looped);
    // The inner reference to the content already being expanded is dropped, while its sibling leaf
    // still gets a node.
    EXPECT_EQ(names(node->getChildren()), std::vector<std::string>{"A > leaf"});
    looped->children.clear();  // the document's own cycle would leak it
}

TEST(Node, HidingAndShadowsAreInherited) {
    Chain chain;
    auto& [scene, parent, child, grandchild] = chain;

    parent->ownVisible = false;
    child->ownCastsShadow = false;
    // The two fields above are plain values, so the change has to be announced with markDirty for
    // the update to pass it on.
    parent->markDirty();
    child->markDirty();
    EXPECT_TRUE(scene.update(0));
    for (const auto& node : {child, grandchild}) {
        // With true the answer includes the ancestors, with false it is the node's own setting.
        // The parent's hiding therefore shows only in the first form.
        EXPECT_FALSE(node->isVisible(true)) << node->name;
        EXPECT_TRUE(node->isVisible(false)) << node->name;
        EXPECT_FALSE(node->castsShadow(true)) << node->name;
    }
    // Inheritance runs downwards only: the child's setting leaves its parent casting shadows.
    EXPECT_TRUE(parent->castsShadow(true));
    EXPECT_TRUE(grandchild->castsShadow(false));
}

TEST(Node, UpdateReachesADirtyNodeBelowCleanOnes) {
    Chain chain;
    auto& [scene, parent, child, grandchild] = chain;
    scene.update(0);
    EXPECT_FALSE(scene.update(0));
    EXPECT_FALSE(scene.isDirty());

    parent->translate({1, 0, 0});
    // The child between these two is not touched itself, yet the update has to pass through it to
    // give the grandchild (1, 0, 0) + (0, 0, 3).
    grandchild->translate({0, 0, 3});
    EXPECT_TRUE(scene.isDirty());
    EXPECT_TRUE(scene.update(0));
    EXPECT_THAT(grandchild->worldMatrix.origin(), IsNear(Vec3(1, 0, 3)));
    EXPECT_FALSE(parent->isOwnDirty() || grandchild->isOwnDirty());
}

TEST(Node, EveryChangeBelowCleanNodesIsFound) {
    // a > a1 > a2 beside b > b1, so that each update has a clean branch to pass over.
    Scenegraph scene;
    std::map<std::string, std::shared_ptr<Node>> n;
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"a", ""}, {"a1", "a"}, {"a2", "a1"}, {"b", ""}, {"b1", "b"}}) {
        n[name] = std::make_shared<Node>(name);
        // A parent must be listed before its children, because looking up a missing name in the
        // map would yield a null pointer instead of the intended parent.
        scene.addNode(n[name], parent.empty() ? nullptr : n[parent]);
    }
    scene.update(0);

    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The steps build on each other and cannot be reordered freely: a2 moves to x = 1 and then to
    // 2, and the later steps expect both that 2 and the hiding of a1.
    const std::vector<Step> steps{
        {"the deepest node moves",
         [&] {
             n["a2"]->translate({1, 0, 0});
         },
         [&] { EXPECT_THAT(n["a2"]->worldMatrix.origin(), IsNear(Vec3(1, 0, 0))); }},
        {"it moves again, after the walk up ended at marked ancestors",
         [&] {
             n["a2"]->translate({1, 0, 0});
         },
         [&] { EXPECT_THAT(n["a2"]->worldMatrix.origin(), IsNear(Vec3(2, 0, 0))); }},
        {"a middle node is hidden",
         [&] {
             n["a1"]->ownVisible = false;
             n["a1"]->markDirty();
         },
         [&] { EXPECT_FALSE(n["a2"]->isVisible(true)); }},
        {"a node updated by itself, then changed again below the same parent",
         [&] {
             n["b1"]->translate({0, 5, 0});
             // This brings b1 up to date outside the scene's own pass. The second move must still
             // be found, so the result is 5 + 5 = 10.
             n["b1"]->update(n["b"], false, 0);
             n["b1"]->translate({0, 5, 0});
         },
         [&] { EXPECT_THAT(n["b1"]->worldMatrix.origin(), IsNear(Vec3(0, 10, 0))); }},
        {"the deepest node takes content with a child",
         [&] { n["a2"]->setGltfNode(groupNode("content", {groupNode("part")})); },
         [&] {
             const auto part = n["a2"]->findChild("a2 > part");
             // A failed ASSERT returns from this lambda only, which is enough to keep the null
             // pointer from being used below; the loop over the steps goes on.
             ASSERT_TRUE(part);
             EXPECT_THAT(part->worldMatrix.origin(), IsNear(Vec3(2, 0, 0)));
             // The part was created after a1 was hidden and still has to inherit that.
             EXPECT_FALSE(part->isVisible(true));
         }},
        {"a node is added below the new part",
         [&] {
             n["c"] = std::make_shared<Node>("c");
             n["c"]->translate({0, 0, 3});
             scene.addNode(n["c"], n["a2"]->findChild("a2 > part"));
         },
         [&] { EXPECT_THAT(n["c"]->worldMatrix.origin(), IsNear(Vec3(2, 0, 3))); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Each step must leave the scene dirty, be settled by one update, and leave nothing for a
        // second one.
        EXPECT_TRUE(scene.isDirty());
        EXPECT_TRUE(scene.update(0));
        step.check();
        EXPECT_FALSE(scene.isDirty());
        EXPECT_FALSE(scene.update(0));
    }
    // Hiding a1 must not have spread to the neighbouring branch.
    EXPECT_TRUE(n["b"]->isVisible(true));
}

TEST(Node, TransformsApplyInTheNodesOwnFrame) {
    Node node("node");
    node.translate({1, 0, 0});
    node.rotate(90, {0, 0, 2});
    node.scale(2);
    // The call made last acts on the point first: scaling gives (2, 0, 0), the turn about z gives
    // (0, 2, 0), and the move gives (1, 2, 0). The axis of length 2 shows that rotate normalises
    // it.
    EXPECT_THAT(node.localMatrix.transformPoint({1, 0, 0}), IsNear(Vec3(1, 2, 0)));

    node.resetTransform();
    node.rotate(90, {0, 0, 1});
    node.translate({1, 0, 0});
    // Turned first, the node's own x axis points along y, so the same move now ends at (0, 1, 0).
    EXPECT_THAT(node.localMatrix.origin(), IsNear(Vec3(0, 1, 0)));

    // Clears the dirty mark left by the calls above; otherwise the last check could not tell
    // whether the rotation set it. A zero axis has no direction and must change nothing.
    node.update({}, false, 0);
    const Mat4 before = node.localMatrix;
    node.rotate(30, {0, 0, 0});
    EXPECT_EQ(node.localMatrix, before);
    EXPECT_FALSE(node.isOwnDirty());
}

TEST(Node, LookAtTurnsInPlace) {
    Node node("node");
    node.translate({0, 2, 5});
    node.lookAt({0, 2, 0}, {0, 1, 0});
    EXPECT_THAT(node.localMatrix.origin(), IsNear(Vec3(0, 2, 5)));
    EXPECT_THAT(node.localMatrix.transformDirection({0, 0, -1}), IsNear(Vec3(0, 0, -1)));
    // From (0, 2, 5) the target lies along +x, and it is the node's -z axis that turns towards it.
    node.lookAt({3, 2, 5}, {0, 1, 0});
    EXPECT_THAT(node.localMatrix.transformDirection({0, 0, -1}), IsNear(Vec3(1, 0, 0)));
    EXPECT_THAT(node.localMatrix.transformDirection({0, 1, 0}), IsNear(Vec3(0, 1, 0)));

    const Mat4 before = node.localMatrix;
    // This target is straight above the node, parallel to the up vector, which leaves the sideways
    // axis undefined. The matrix has to stay as it was.
    node.lookAt({0, 9, 5}, {0, 1, 0});
    EXPECT_EQ(node.localMatrix, before);
}

TEST(Node, FindsEachLevelBeforeTheNext) {
    Scenegraph scene;
    auto first = std::make_shared<Node>("first");
    auto second = std::make_shared<Node>("X");
    auto deep = std::make_shared<Node>("X");
    scene.addNode(first);
    scene.addNode(deep, first);
    scene.addNode(second);
    // The deeper X hangs below a node that was added earlier, so a depth-first search would return
    // it instead.
    EXPECT_EQ(scene.root->findChild("X"), second);
    EXPECT_EQ(first->findChild("X"), deep);
    EXPECT_FALSE(scene.root->findChild("nothing"));
    EXPECT_EQ(scene.findNode("root"), scene.root);
}

TEST(Node, BoxesTakeOwnMeshesInModelSpaceAndChildrenInWorldSpace) {
    Scenegraph scene;
    auto parent = std::make_shared<Node>("parent");
    parent->setGltfNode(meshNode({unitCube()}, "cube"));
    parent->translate({10, 0, 0});
    auto child = std::make_shared<Node>("child");
    child->setGltfNode(meshNode({unitCube()}, "cube"));
    child->translate({0, 5, 0});
    scene.addNode(parent);
    scene.addNode(child, parent);

    const auto box = [](const Vec3& min, const Vec3& max) {
        return BoundingBox().extend(min).extend(max);
    };
    // The parent's own mesh counts untransformed, from (0, 0, 0) to (1, 1, 1), and the child's in
    // the world, from (10, 5, 0) to (11, 6, 1); their union runs from 0 to 11 in x. With true the
    // parent's mesh is moved by 10 as well.
    EXPECT_THAT(parent->getBoundingBox(false), IsNear(box({0, 0, 0}, {11, 6, 1})));
    EXPECT_THAT(parent->getBoundingBox(true), IsNear(box({10, 0, 0}, {11, 6, 1})));
    EXPECT_THAT(scene.getBoundingBox(), IsNear(box({10, 0, 0}, {11, 6, 1})));
    EXPECT_TRUE(std::make_shared<Node>("empty")->getBoundingBox(true).empty);
    EXPECT_TRUE(Scenegraph().getBoundingBox().empty);

    parent->showBoundingBox(true);
    EXPECT_TRUE(parent->isBoundingBoxShown());
    ASSERT_TRUE(parent->getBoundingBoxRenderable());
    EXPECT_EQ(parent->getBoundingBoxRenderable()->mesh()->vertexCount(), 24);
}

TEST(Node, CutHeightReachesTheWholeSubtree) {
    auto parent = std::make_shared<Node>("parent");
    auto child = std::make_shared<Node>("child");
    Scenegraph scene;
    scene.addNode(parent);
    scene.addNode(child, parent);
    // Starts from clean marks, so the last check shows that setCutHeight wrote to the child
    // directly, without marking it dirty.
    scene.update(0);
    parent->setCutHeight(2.5f);
    EXPECT_EQ(child->cutHeight, 2.5f);
    EXPECT_FALSE(child->isOwnDirty());
}

}  // namespace
}  // namespace kv::viewer::scenegraph
