/*
 * Exports one scene node whose glTF content has five children with lights, and compares the light
 * list and the references to it with the expected JSON. The export runs once without names and
 * once with them, on the same scene.
 */
#include <gmock/gmock.h>

#include "ExportedFile.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"

namespace kv::gltf {
namespace {

using SceneNode = viewer::scenegraph::Node;

std::shared_ptr<Node> carrying(std::shared_ptr<KHRLightPunctual> light) {
    auto node = std::make_shared<Node>();
    node->light = std::move(light);
    return node;
}

// The colour and intensity are exact in binary, so their JSON text is short and can be compared as
// a string.
std::shared_ptr<KHRLightPunctual> light(LightType type, float range, const std::string& name) {
    auto each = std::make_shared<KHRLightPunctual>();
    each->type = type;
    each->range = range;
    each->name = name;
    each->color = {1, 0.5f, 0.25f};
    each->intensity = 2;
    return each;
}

TEST(LightExport, LightsAreWrittenOnceWithTheirMembersByType) {
    // Two nodes hold this same pointer, so five nodes must give four lights.
    const auto shared = light(LightType::Point, 0, "bulb");
    auto content = std::make_shared<Node>();
    content->children = {carrying(shared), carrying(shared),
                         carrying(light(LightType::Point, 5, "")),
                         carrying(light(LightType::Spot, 0, "spot")),
                         carrying(light(LightType::Directional, 0, ""))};
    auto node = std::make_shared<SceneNode>("lights");
    node->setGltfNode(content);

    for (const bool names : {false, true}) {
        GLTFExportSettings settings;
        settings.writeNames = names;
        settings.roots = {node};
        const auto file = test::exportFile(settings);
        const auto& lights = file["extensions"]["KHR_lights_punctual"]["lights"];
        ASSERT_TRUE(lights.IsArray());
        ASSERT_EQ(lights.Size(), 4u);
        // Without the flag the name member is absent, not empty.
        const std::string name = names ? "\"name\":\"bulb\"," : "";
        EXPECT_EQ(test::jsonText(lights[0]),
                  "{" + name + "\"type\":\"point\",\"color\":[1.0,0.5,0.25],\"intensity\":2.0}");
        // With the flag an empty name is written too. The range of 5 appears here, while the range
        // of 0 above is left out.
        EXPECT_EQ(test::jsonText(lights[1]),
                  std::string("{") + (names ? "\"name\":\"\"," : "") +
                      "\"type\":\"point\",\"color\":[1.0,0.5,0.25],\"intensity\":2.0,"
                      "\"range\":5.0}");
        // The cone angles were not set, so these are the defaults of the light: 0 and a quarter of
        // pi, printed as a float widened to double.
        EXPECT_EQ(test::jsonText(lights[2]["spot"]),
                  "{\"innerConeAngle\":0.0,\"outerConeAngle\":0.7853981852531433}");
        EXPECT_EQ(test::jsonText(lights[3]["type"]), "\"directional\"");
        // Both nodes that share the bulb point to entry 0.
        EXPECT_EQ(file["nodes"][1]["extensions"]["KHR_lights_punctual"]["light"].GetInt(), 0);
        EXPECT_EQ(file["nodes"][0]["extensions"]["KHR_lights_punctual"]["light"].GetInt(), 0);
    }
}

}  // namespace
}  // namespace kv::gltf
