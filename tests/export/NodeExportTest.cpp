/*
 * Checks how scene nodes and their glTF content become the nodes and scenes of a file. Each test
 * builds a small tree, passes its top nodes as the roots of the settings and compares the exported
 * entries. Children are written before their parent, so a parent has a higher index than its
 * children and a root comes last in its tree. Nodes with nothing to show, section cuts and
 * excluded nodes must leave no trace.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "ExportedFile.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"

namespace kv::gltf {
namespace {

using test::boxMesh;
using test::exportFile;
using test::jsonText;
using test::meshNode;
using viewer::scenegraph::CutSectionRole;
using SceneNode = viewer::scenegraph::Node;
using viewer::scenegraph::Scenegraph;

// The matrix is written column by column, so the translation stands in elements 12 to 14.
const char* const kTranslation123 =
    "[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,1.0,2.0,3.0,1.0]";

std::shared_ptr<Mesh> unitBox() {
    return boxMesh({0, 0, 0}, {1, 1, 1});
}

// Makes a scene node that displays the given glTF node; its own matrix and extras stay separate
// from those of the content.
std::shared_ptr<SceneNode> showing(const std::string& name, std::shared_ptr<Node> content) {
    auto node = std::make_shared<SceneNode>(name);
    node->setGltfNode(content);
    return node;
}

Extra integer(int value) {
    Extra extra;
    extra.type = ExtraType::Int;
    extra.intValue = value;
    return extra;
}

TEST(NodeExport, GltfRootIsWrittenFromItsContentAloneChildrenFirst) {
    auto child = meshNode({unitBox()}, "C");
    child->matrix = util::Mat4::translation({1, 2, 3});
    auto content = meshNode({unitBox(), unitBox()}, "G");
    content->children = {child};

    Scenegraph scene;
    auto root = showing("shown", content);
    // This matrix, the extra below and the name "shown" belong to the scene node and must not
    // reach the file, since a root with glTF content is written from that content alone.
    root->localMatrix = util::Mat4::translation({5, 5, 5});
    root->extras["kv_level"] = integer(1);
    scene.addNode(root);

    GLTFExportSettings settings;
    settings.writeNodeNames = true;
    settings.roots = {root};
    const auto file = exportFile(settings);

    ASSERT_EQ(file.count("nodes"), 4);
    EXPECT_EQ(file.text("nodes", 0),
              std::string("{\"mesh\":0,\"name\":\"C\",\"matrix\":") + kTranslation123 + "}");
    // A glTF node can hold one mesh, so the two meshes of G become nodes of their own, without a
    // name, after its real child.
    EXPECT_EQ(file.text("nodes", 1), "{\"mesh\":1}");
    EXPECT_EQ(file.text("nodes", 2), "{\"mesh\":2}");
    EXPECT_EQ(file.text("nodes", 3), "{\"name\":\"G\",\"children\":[0,1,2]}");
    EXPECT_EQ(file.text("scenes", 0), "{\"nodes\":[3]}");
    // Each call of unitBox makes a new mesh, so equal boxes are not merged.
    EXPECT_EQ(file.count("meshes"), 3);
}

TEST(NodeExport, SceneNodeKeepsExtrasAndLeavesOutCutsExclusionsAndEmptyNodes) {
    Scenegraph scene;
    auto layer = std::make_shared<SceneNode>("layer");
    layer->localMatrix = util::Mat4::translation({1, 2, 3});
    Extra object;
    object.type = ExtraType::Object;
    // The type is not set here, and the value is written as a string.
    object.objectValue["b"].stringValue = "x";
    Extra half;
    half.type = ExtraType::Float;
    half.floatValue = 0.5f;
    Extra list;
    list.type = ExtraType::Array;
    list.arrayValue = {object, half};
    layer->extras["kv_tags"] = list;
    layer->extras["kv_level"] = integer(-1);
    layer->extras["kv_name"].stringValue = "Sofa";
    scene.addNode(layer);

    auto cap = showing("cap", meshNode({unitBox()}));
    cap->cutSectionRole = CutSectionRole::Cap;
    auto solid = showing("solid", meshNode({unitBox()}));
    solid->cutSectionRole = CutSectionRole::Solid;
    auto excluded = showing("excluded", meshNode({unitBox()}));
    auto empty = std::make_shared<SceneNode>("empty");
    // Extras alone do not keep a node: it has nothing to show and is dropped.
    empty->extras["kv_level"] = integer(3);
    auto item = showing("item", meshNode({unitBox()}));
    // Only the last of the five children may remain, and its index must be 0, without gaps for the
    // others.
    for (const auto& child : {cap, solid, excluded, empty, item}) scene.addNode(child, layer);

    GLTFExportSettings settings;
    settings.writeNames = true;
    settings.roots = {layer};
    settings.excludedNodes = {excluded};
    const auto file = exportFile(settings);

    ASSERT_EQ(file.count("nodes"), 2);
    // Below a scene node, the item and its single mesh become one node that bears the name of the
    // item.
    EXPECT_EQ(file.text("nodes", 0), "{\"name\":\"item\",\"mesh\":0}");
    // The extras come out sorted by key, although kv_tags was added first.
    EXPECT_EQ(file.text("nodes", 1),
              std::string("{\"name\":\"layer\",\"extras\":{\"kv_level\":-1,\"kv_name\":\"Sofa\","
                          "\"kv_tags\":[{\"b\":\"x\"},0.5]},\"matrix\":") +
                  kTranslation123 + ",\"children\":[0]}");
    EXPECT_EQ(file.count("meshes"), 1);
}

TEST(NodeExport, NodesWithNothingToShowDropOutWithTheirSubtree) {
    // The mesh exists but has no primitives, so there is nothing to write for it.
    auto noPrimitives = showing("hollow", meshNode({std::make_shared<Mesh>()}));
    auto onlyCaps = std::make_shared<SceneNode>("caps");
    auto cap = showing("cap", meshNode({unitBox()}));
    cap->cutSectionRole = CutSectionRole::Cap;
    Scenegraph scene;
    scene.addNode(onlyCaps);
    scene.addNode(cap, onlyCaps);
    auto excludedRoot = showing("excluded", meshNode({unitBox()}));
    excludedRoot->extras["kv_level"] = integer(0);

    GLTFExportSettings settings;
    // Four roots that each give nothing: an empty mesh, a parent with only a cap, an excluded root
    // and a null pointer.
    settings.roots = {noPrimitives, onlyCaps, excludedRoot, nullptr};
    settings.excludedNodes = {excludedRoot};
    const auto file = exportFile(settings);
    // The scene itself is still written, without a list of nodes.
    EXPECT_EQ(file.text("scenes", 0), "{}");
    EXPECT_EQ(file.count("nodes"), 0);
    EXPECT_EQ(file.count("meshes"), 0);
}

TEST(NodeExport, ALightAloneMakesANode) {
    auto lamp = std::make_shared<Node>();
    lamp->light = std::make_shared<KHRLightPunctual>();
    // No name flag is set, so this name must not appear in the JSON below.
    lamp->name = "lamp";
    GLTFExportSettings settings;
    settings.roots = {showing("lamp", lamp)};
    const auto file = exportFile(settings);

    EXPECT_EQ(file.text("nodes", 0), "{\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}");
    EXPECT_EQ(jsonText(file["extensionsUsed"]), "[\"KHR_lights_punctual\"]");
}

TEST(NodeExport, MatrixLeavesOutTheIdentityAndWritesANanAsZero) {
    const auto box = meshNode({unitBox()});
    auto identity = showing("identity", box);
    auto broken = showing("broken", box);
    // Element 5 is the y scale on the diagonal. JSON has no NaN, so the value is written as 0.0
    // and the rest of the matrix is kept.
    broken->localMatrix[5] = std::nanf("");
    Scenegraph scene;
    auto layer = std::make_shared<SceneNode>("layer");
    scene.addNode(layer);
    scene.addNode(identity, layer);
    scene.addNode(broken, layer);
    GLTFExportSettings settings;
    settings.roots = {layer};
    const auto file = exportFile(settings);
    // The identity is what a reader assumes anyway, so no matrix is written. Both nodes show the
    // same mesh 0.
    EXPECT_EQ(file.text("nodes", 0), "{\"mesh\":0}");
    EXPECT_EQ(file.text("nodes", 1),
              "{\"mesh\":0,\"matrix\":[1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,"
              "1.0]}");
}

TEST(NodeExport, NamesNeedAFlagAreNeverEmptyAndEndAtANul) {
    // The length of 9 carries the NUL and the text after it into the string; without it the string
    // would end at "named" and test nothing.
    auto named = meshNode({unitBox()}, std::string("named\0cut", 9));  // ends at its NUL
    auto unnamed = meshNode({unitBox()}, "");
    // Either flag is enough to write a node name.
    const std::tuple<bool, bool, const char*> cases[] = {
        {false, false, "{\"mesh\":0}"},
        {false, true, "{\"mesh\":0,\"name\":\"named\"}"},
        {true, false, "{\"mesh\":0,\"name\":\"named\"}"},
    };
    for (const auto& [writeNames, writeNodeNames, expected] : cases) {
        GLTFExportSettings settings;
        settings.writeNames = writeNames;
        settings.writeNodeNames = writeNodeNames;
        settings.roots = {showing("", named), showing("", unnamed)};
        const auto file = exportFile(settings);
        EXPECT_EQ(file.text("nodes", 0), expected);
        // An empty node name is left out under every combination of flags.
        EXPECT_EQ(file.text("nodes", 1), "{\"mesh\":1}");
        // Mesh names depend on writeNames alone, so the case with only writeNodeNames has a named
        // node and an unnamed mesh.
        EXPECT_EQ(file["meshes"][0].HasMember("name"), settings.writeNames);
    }
}

TEST(NodeExport, AMeshThatAHundredItemsShareIsWrittenOnce) {
    const auto sofa = meshNode({unitBox()}, "sofa");
    Scenegraph scene;
    auto furniture = std::make_shared<SceneNode>("furniture");
    scene.addNode(furniture);
    for (int i = 0; i < 100; ++i) {
        auto item = showing("item", sofa);
        // Each item gets its own position, so the nodes differ although they share their content.
        item->translate({static_cast<float>(i), 0, 0});
        scene.addNode(item, furniture);
    }
    GLTFExportSettings settings;
    // The same root is listed twice and is written twice.
    settings.roots = {furniture, furniture};
    const auto file = exportFile(settings);

    // Each pass writes 100 items and their parent.
    EXPECT_EQ(file.count("nodes"), 2 * 101);
    EXPECT_EQ(file.count("meshes"), 1);
    EXPECT_EQ(file.count("accessors"), 2);
    // The items of the first pass take 0 to 99 and the parent 100; the second pass runs from 101
    // to 201.
    EXPECT_EQ(file.text("scenes", 0), "{\"nodes\":[100,201]}");
    // The box has 8 corners of 12 bytes and 36 indices of 2 bytes, which makes 168 bytes, stored
    // once for all 200 items.
    EXPECT_EQ(file.binary.size(), 8 * 12 + 36 * 2 + 0u);
}

}  // namespace
}  // namespace kv::gltf
