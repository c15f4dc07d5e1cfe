/*
 * Attaches, moves, removes and refills nodes of a scene tree and compares what listeners hear, as
 * short strings, with the expected order. The single-threaded cases mostly share a fixture whose
 * listener is registered before anything is attached, and they empty its log between steps so that
 * an expectation covers one step only. The later cases build their own scenes and run a second
 * thread against them. They rest on one rule: a detached tree has a lock of its own, an attached
 * node uses its scene's lock, and attaching or removing a subtree switches between the two.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"
#include "support/Matchers.h"

namespace kv::viewer::scenegraph {
namespace {

using test::groupNode;
using test::IsNear;
using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down what it hears, as "added A", "changed A from X", "removed A".
class Recorder : public ScenegraphListener {
public:
    void nodeAdded(const std::shared_ptr<Node>& node) override {
        events.push_back("added " + node->name);
    }
    void nodeChanged(const std::shared_ptr<Node>& node,
                     const std::shared_ptr<gltf::Node>& previous) override {
        // A null previous content is written as "-", so first content X on node N gives "changed N
        // from -", and replacing X gives "changed N from X".
        events.push_back("changed " + node->name + " from " + (previous ? previous->name : "-"));
    }
    void nodeRemoved(const std::shared_ptr<Node>& node) override {
        events.push_back("removed " + node->name);
    }
    // Handing the log over also empties it, so the next expectation sees only later events. Tests
    // that call this without using the result are dropping the events of their setup.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

// Builds bottom up: in tree("A", {tree("B", ...)}) B already has its children when A is made.
// Since `node` is never attached to `scratch`, the links outlive that scene and the result can be
// added to another one as a whole. The children must not have a parent yet, or addNode throws.
std::shared_ptr<Node> tree(const std::string& name, std::vector<std::shared_ptr<Node>> children) {
    auto node = std::make_shared<Node>(name);
    node->setGltfNode(nullptr);
    Scenegraph scratch;  // links while detached, telling nobody
    for (auto& child : children) scratch.addNode(child, node);
    return node;
}

// The recorder is declared after the scene and therefore destroyed before it, so a scene must not
// call its listeners while it is being destroyed. NodesOutliveTheirSceneDetached checks that it
// stays silent.
class ScenegraphTest : public testing::Test {
protected:
    ScenegraphTest() { scene.addListener(&recorder); }

    Scenegraph scene;
    Recorder recorder;
};

TEST_F(ScenegraphTest, AttachingAnnouncesTheSubtreeParentFirst) {
    auto a = tree("A", {tree("B", {std::make_shared<Node>("C")}), std::make_shared<Node>("D")});
    // Set before attaching and checked on C, three levels below the root, before any update:
    // attaching itself has to carry the value down the whole subtree.
    scene.root->setCutHeight(2.5f);
    scene.addNode(a);
    EXPECT_THAT(recorder.take(), ElementsAre("added A", "added B", "added C", "added D"));
    EXPECT_EQ(a->getParent(), scene.root);
    EXPECT_EQ(a->findChild("C")->cutHeight, 2.5f);
    EXPECT_EQ(a->findChild("C")->getScenegraph(), &scene);
    // Attaching leaves work for one update. The second call finds nothing changed and returns
    // false.
    EXPECT_TRUE(scene.update(0));
    EXPECT_FALSE(scene.update(0));
}

TEST_F(ScenegraphTest, MisuseChangesNothing) {
    Scenegraph other;
    auto foreign = std::make_shared<Node>("foreign");
    other.addNode(foreign);
    auto placed = std::make_shared<Node>("placed");
    scene.addNode(placed);
    recorder.take();

    struct Case {
        std::shared_ptr<Node> node, parent;
        const char* message;
    };
    // An empty parent stands for the scene's root. The last case shows that a node which already
    // has a parent is refused below a detached parent too, not just within its scene.
    const Case cases[] = {
        {std::make_shared<Node>("new"), foreign, "Parent node not attached to this scenegraph"},
        {placed, {}, "Node already attached to another node"},
        {scene.root, placed, "Node is the root node of this scenegraph"},
        {placed, tree("inner", {}), "Node already attached to another node"},
    };
    for (const Case& c : cases) {
        try {
            scene.addNode(c.node, c.parent);
            // Reached only when addNode did not throw; the message tells which case it was.
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THAT(recorder.events, IsEmpty());
    // The one child is `placed`, still where it was before the refused calls.
    EXPECT_EQ(scene.root->getChildren().size(), 1u);
    EXPECT_TRUE(foreign->getChildren().empty());

    auto outer = std::make_shared<Node>("outer");
    auto inner = std::make_shared<Node>("inner");
    // Neither node is in a scene here, so the call only links them. Putting `outer` below `inner`
    // would then close a cycle, which has to be refused although `outer` itself has no parent.
    scene.addNode(inner, outer);
    EXPECT_THROW(scene.addNode(outer, inner), std::runtime_error);
}

TEST_F(ScenegraphTest, SubtreeBelowADetachedNodeIsAnnouncedWithIt) {
    auto d = std::make_shared<Node>("D");
    auto a = std::make_shared<Node>("A");
    scene.addNode(a, d);
    EXPECT_THAT(recorder.take(), IsEmpty());
    EXPECT_EQ(a->getParent(), d);
    EXPECT_EQ(a->getScenegraph(), nullptr);
    scene.addNode(d);
    EXPECT_THAT(recorder.take(), ElementsAre("added D", "added A"));
}

TEST_F(ScenegraphTest, RemovingAnnouncesTheSubtreeAndKeepsItLinked) {
    auto a = tree("A", {tree("B", {std::make_shared<Node>("C")})});
    scene.addNode(a);
    // Clears the work left by attaching, so that the isDirty check after the removal can only be
    // about the removal.
    scene.update(0);
    recorder.take();

    scene.removeNode(a);
    EXPECT_THAT(recorder.take(), ElementsAre("removed A", "removed B", "removed C"));
    EXPECT_FALSE(a->getParent());
    EXPECT_EQ(a->getChildren().at(0)->getParent(), a);
    EXPECT_EQ(a->findChild("C")->getScenegraph(), nullptr);
    EXPECT_TRUE(scene.root->getChildren().empty());
    EXPECT_FALSE(scene.isDirty());

    // Again, anywhere.
    auto b = a->getChildren().at(0);
    // B is taken out of A, which is itself detached. If B kept A as its parent, the following
    // addNode would throw because B is already attached.
    scene.removeNode(b);
    recorder.take();
    scene.addNode(b);
    EXPECT_THAT(recorder.take(), ElementsAre("added B", "added C"));
    scene.removeAllNodes();
    EXPECT_THAT(recorder.take(), ElementsAre("removed B", "removed C"));
}

// The first update leaves `item` and `part` with world matrices at x = 0. `moved` is then attached
// at x = 4 with no update in between, so both its own matrix and those of the subtree are out of
// date when `item` is added. Listeners must still read 4 for both nodes, not 0, which means the
// matrices are brought up to date before nodeAdded is called.
TEST_F(ScenegraphTest, ListenersSeeValidMatricesOfAReattachedSubtree) {
    struct Positions : ScenegraphListener {
        void nodeAdded(const std::shared_ptr<Node>& node) override {
            seen.push_back(node->worldMatrix.origin().x);
        }
        void nodeChanged(const std::shared_ptr<Node>&,
                         const std::shared_ptr<gltf::Node>&) override {}
        void nodeRemoved(const std::shared_ptr<Node>&) override {}
        std::vector<float> seen;
    } positions;
    auto item = tree("item", {std::make_shared<Node>("part")});
    scene.addNode(item);
    scene.update(0);
    scene.removeNode(item);

    auto moved = std::make_shared<Node>("moved");
    moved->translate({4, 0, 0});
    scene.addNode(moved);
    // Registered after `moved` was added, so `seen` holds only the two nodes of the reattached
    // subtree.
    scene.addListener(&positions);
    scene.addNode(item, moved);
    EXPECT_EQ(positions.seen, (std::vector<float>{4, 4}));
}

TEST_F(ScenegraphTest, MovedNodeFollowsItsNewParentAndLeavesNoChangeBehind) {
    auto from = std::make_shared<Node>("from");
    auto to = std::make_shared<Node>("to");
    to->translate({0, 2, 0});
    to->ownVisible = false;
    auto part = std::make_shared<Node>("part");
    auto item = tree("item", {part});
    scene.addNode(from);
    scene.addNode(to);
    scene.addNode(item, from);
    scene.update(0);

    // A change inside the subtree goes with it: the tree it left has nothing left to update.
    part->translate({0, 0, 3});
    scene.removeNode(item);
    EXPECT_FALSE(scene.isDirty());
    EXPECT_FALSE(scene.update(0));

    scene.addNode(item, to);
    EXPECT_TRUE(scene.update(0));
    // The (0, 2, 0) of `to` plus the (0, 0, 3) that `part` received under its old parent: the
    // pending change was kept through the move.
    EXPECT_THAT(part->worldMatrix.origin(), IsNear(util::Vec3(0, 2, 3)));
    EXPECT_FALSE(part->isVisible(true));

    // The new parent's own changes reach the clean subtree below it.
    to->translate({1, 0, 0});
    // Translations add up: `to` is now at (1, 2, 0), which puts `part` at (1, 2, 3) though nothing
    // in its own subtree changed.
    EXPECT_TRUE(scene.update(0));
    EXPECT_THAT(part->worldMatrix.origin(), IsNear(util::Vec3(1, 2, 3)));
}

TEST_F(ScenegraphTest, RemovingKeepsTheOrderOfTheOthers) {
    std::vector<std::shared_ptr<Node>> nodes;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        nodes.push_back(std::make_shared<Node>(name));
        scene.addNode(nodes.back());
    }
    const auto left = [this] {
        std::string names;
        for (const auto& child : scene.root->children()) names += child->name;
        return names;
    };
    // The numbers index `nodes`, not the current children: 6 means "g" even when only five
    // children are left. The steps take children from the middle, the front and the end, down to
    // the last one, so any bookkeeping of positions has to follow the shifts.
    const std::pair<int, const char*> steps[] = {
        {3, "abcefg"}, {0, "bcefg"}, {6, "bcef"}, {2, "bef"}, {4, "bf"}, {5, "b"}, {1, ""}};
    for (const auto& [removed, expected] : steps) {
        scene.removeNode(nodes[removed]);
        EXPECT_EQ(left(), expected);
    }
    // A node removed earlier can return, and the emptied child list still works.
    scene.addNode(nodes[2]);
    EXPECT_EQ(left(), "c");
}

TEST_F(ScenegraphTest, ContentChangesReachTheListeners) {
    auto node = std::make_shared<Node>("N");
    scene.addNode(node);
    recorder.take();

    auto content = groupNode("X", {groupNode("Y")});
    node->setGltfNode(content);
    // The child node made for Y is named after its owner, "N > Y", and is announced after the
    // change of N.
    EXPECT_THAT(recorder.take(), ElementsAre("changed N from -", "added N > Y"));
    // The same content pointer again is no change and tells nobody.
    node->setGltfNode(content);
    EXPECT_THAT(recorder.take(), IsEmpty());

    // Children of earlier content stay in an attached node.
    node->setGltfNode(nullptr);
    EXPECT_THAT(recorder.take(), ElementsAre("changed N from X"));
    EXPECT_EQ(node->getChildren().size(), 1u);
    EXPECT_TRUE(node->isOwnDirty());
}

TEST_F(ScenegraphTest, ListenersAreRegisteredOnce) {
    // The fixture has already registered this recorder. A second entry would make "added A" appear
    // twice below.
    scene.addListener(&recorder);
    Recorder never;
    // Removing a listener that was never registered has no effect on the others.
    scene.removeListener(&never);
    scene.addNode(std::make_shared<Node>("A"));
    EXPECT_THAT(recorder.take(), ElementsAre("added A"));
    scene.removeListener(&recorder);
    scene.addNode(std::make_shared<Node>("B"));
    EXPECT_THAT(recorder.take(), IsEmpty());
}

TEST(Scenegraph, NodesOutliveTheirSceneDetached) {
    auto scene = std::make_unique<Scenegraph>();
    Recorder recorder;
    scene->addListener(&recorder);
    auto item = std::make_shared<Node>("item");
    scene->addNode(item);
    recorder.take();
    scene.reset();

    EXPECT_EQ(item->getScenegraph(), nullptr);
    // The node can still be locked without a scene. Its content is then set while this thread
    // holds the lock, so taking it again on the same thread must not block.
    const auto lock = item->lockScene();
    item->setGltfNode(groupNode("model", {groupNode("part")}));
    EXPECT_EQ(item->getChildren().size(), 1u);
    EXPECT_THAT(recorder.events, IsEmpty());
}

// The threaded cases below are meant for the thread sanitizer: they fail by its report.

TEST(Scenegraph, CompletionsWriteUnderTheLockThatFramesHold) {
    // Eight items get new content 30 times from one thread while another draws frames. No lock is
    // held around setGltfNode, so that call has to lock for itself; the direct writes to extras
    // and the matrix need the explicit lock, because the frame loop reads the same items.
    Scenegraph scene;
    auto layer = std::make_shared<Node>("furniture");
    scene.addNode(layer);
    std::vector<std::shared_ptr<Node>> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(std::make_shared<Node>("item"));
        scene.addNode(items.back(), layer);
    }
    std::atomic<bool> done{false};
    std::thread downloads([&] {
        for (int round = 0; round < 30; ++round) {
            for (const auto& item : items) {
                auto content = groupNode("model", {groupNode("part")});
                item->setGltfNode(content);
                const auto lock = item->lockScene();
                if (!item->getScenegraph()) continue;
                item->extras["kv_url"].stringValue = "model.glb";
                item->translate({0.01f, 0, 0});
            }
        }
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        {
            // The inner block ends the hold before the yield, otherwise the download thread would
            // hardly get a turn.
            const auto frame = scene.lockScene();
            scene.update(16);
            for (const auto& item : layer->children()) {
                seen += item->children().size() + item->extras.size();
            }
        }
        std::this_thread::yield();
    }
    downloads.join();
    // If the downloads finish before the first frame, `seen` is 0, and the children of the first
    // item still make the sum positive. After the join no lock is needed to read them.
    EXPECT_GT(seen + items[0]->children().size(), 0u);
}

TEST(Scenegraph, AttachingWaitsForWritesToTheDetachedTree) {
    Scenegraph scene;
    auto item = std::make_shared<Node>("item");
    std::atomic<bool> started{false};
    std::thread download([&] {
        for (int i = 0; i < 200; ++i) {
            // The lock is fetched anew in each round because the tree's lock changes when the main
            // thread attaches `item`. addNode then runs inside the hold, in a detached tree at
            // first and in the scene later.
            const auto lock = item->lockScene();
            // Set while the lock is held, so the attaching below begins when writes to the
            // detached tree are already under way.
            started = true;
            item->localMatrix(0, 3) += 1;
            item->markDirty();
            scene.addNode(std::make_shared<Node>("part"), item);
        }
    });
    while (!started) std::this_thread::yield();
    scene.addNode(item);
    for (int i = 0; i < 100; ++i) {
        const auto frame = scene.lockScene();
        scene.update(0);
    }
    download.join();
    // The last writes may come after the hundredth frame, so one more update is needed before the
    // world matrix is read. 200 rounds of +1 give x = 200; a lost write would give less.
    scene.update(0);
    EXPECT_EQ(item->children().size(), 200u);
    EXPECT_EQ(item->worldMatrix(0, 3), 200);
}

TEST(Scenegraph, AttachedNodesShareTheSceneLock) {
    Scenegraph scene;
    auto item = std::make_shared<Node>("item");
    scene.addNode(item);
    std::atomic<bool> locked{false};
    // Declared outside the block so that it is joined after the frame lock is released. Joining
    // inside would wait for a thread that waits for this one.
    std::thread other;
    {
        const auto frame = scene.lockScene();
        other = std::thread([&] {
            const auto lock = item->lockScene();
            locked = true;
        });
        // Gives the other thread time to reach the lock. If it starts later than that, the check
        // below still passes, so a slow machine cannot make it fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(locked);
    }
    other.join();
    EXPECT_TRUE(locked);

    // A removed subtree no longer waits for frames.
    scene.removeNode(item);
    // The frame lock is held during the join: if the removed node still used the scene's lock, the
    // test would hang here instead of failing.
    const auto frame = scene.lockScene();
    std::thread([&] { const auto lock = item->lockScene(); }).join();
}

#ifndef NDEBUG
// Builds with asserts record which thread holds a tree's lock, for the asserts of the functions
// that need it held.
TEST(Scenegraph, TheLockKnowsWhichThreadHoldsIt) {
    Scenegraph scene;
    auto item = std::make_shared<Node>("item");
    scene.addNode(item);
    EXPECT_FALSE(scene.lockHeld());
    {
        const auto frame = scene.lockScene();
        { const auto again = item->lockScene(); }
        EXPECT_TRUE(scene.lockHeld());  // the outer hold still counts
        EXPECT_TRUE(item->sceneLockHeld());
        // Starts as true, so the expectation only holds if the thread really ran and found neither
        // lock its own.
        bool heldElsewhere = true;
        std::thread([&] { heldElsewhere = scene.lockHeld() || item->sceneLockHeld(); }).join();
        EXPECT_FALSE(heldElsewhere);
    }
    EXPECT_FALSE(scene.lockHeld());

    scene.removeNode(item);
    const auto frame = scene.lockScene();
    EXPECT_FALSE(item->sceneLockHeld());  // its own tree's lock now
}

TEST(ScenegraphDeathTest, TellingOfAChangeWithoutTheLockAborts) {
    // The threadsafe style runs the statement in a newly started process instead of a plain fork,
    // which matters in a program that also starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scenegraph scene;
    auto item = std::make_shared<Node>("item");
    scene.addNode(item);
    EXPECT_DEATH(scene.notifyNodeChanged(item, nullptr),
                 "lockHeld.*the caller holds the scene lock");
}
#endif

// The thread holds only a weak pointer and takes a strong one per round. It may therefore own the
// last reference for a moment, and the node is then destroyed on that thread. Once scene and test
// have let go, lock() returns null and the thread ends early.
TEST(Scenegraph, CompletionThatOutlivesTheSceneTouchesNothingGone) {
    auto scene = std::make_unique<Scenegraph>();
    Recorder recorder;
    scene->addListener(&recorder);
    auto item = std::make_shared<Node>("item");
    scene->addNode(item);
    std::weak_ptr<Node> weakItem = item;
    std::atomic<bool> go{false};
    std::thread download([weakItem, &go] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 500; ++i) {
            auto node = weakItem.lock();
            if (!node) return;
            node->setGltfNode(groupNode(std::to_string(i)));
        }
    });
    go = true;
    // Lets some completions arrive while the scene still exists; the rest meet its destruction or
    // come after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // Changes are announced under this lock, so taking it means no call into the recorder is
        // running when it is removed, and none follows.
        const auto lock = scene->lockScene();
        scene->removeListener(&recorder);
    }
    scene.reset();
    item.reset();
    download.join();
}

}  // namespace
}  // namespace kv::viewer::scenegraph
