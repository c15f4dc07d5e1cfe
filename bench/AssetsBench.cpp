/*
 * Times two jobs with Google Benchmark: placing items that share one model URL in a scene, and
 * running the asset search parser over generated text. The input is built in memory, and a
 * scripted HTTP object answers the model request. The placing job makes its managers and scene
 * anew in every iteration, while the parsing job prepares its text once, before the timed loop.
 * Each ratio picks two runs by their benchmark names.
 */
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "assets/AssetManager.h"
#include "assets/Item.h"
#include "assets/Replies.h"
#include "assets/ResourceManager.h"
#include "assets/UrlRules.h"
#include "scene/Scenegraph.h"
#include "support/GlbBuilder.h"
#include "support/ScriptedHttp.h"

namespace {

using namespace kv;

/// A model of 100,000 points without declared bounds, so that reading it walks every point.
const std::vector<uint8_t>& heavyModel() {
    static const std::vector<uint8_t> glb = [] {
        constexpr int kPoints = 100'000;
        std::vector<uint8_t> body;
        for (int i = 0; i < kPoints; ++i) {
            // The remainders keep x and y in a small box, and the integer division moves z one
            // step per hundred points. Point 12,345 becomes x 0.45, y 0.48 (12,345 % 37 is 24) and
            // z 0.123.
            const float xyz[3] = {static_cast<float>(i % 100) * 0.01f,
                                  static_cast<float>(i % 37) * 0.02f,
                                  static_cast<float>(i / 100) * 0.001f};
            const auto* bytes = reinterpret_cast<const uint8_t*>(xyz);
            body.insert(body.end(), bytes, bytes + sizeof xyz);
        }
        // Buffer and view both span the whole body: 100,000 points of 12 bytes make 1,200,000.
        const std::string length = std::to_string(body.size());
        const std::string json =
            R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + length +
            R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + length +
            R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
            std::to_string(kPoints) +
            R"(,"type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":0}]}],)"
            R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}],"scene":0})";
        return test::makeGlb(json, body);
    }();
    return glb;
}

/// Places `range(0)` items of one model URL, answered at once, in a scene.
void placeItemsOfOneUrl(benchmark::State& state) {
    engine::model::Object object;
    object.size = {0.5f, 0.5f, 0.8f};
    engine::Asset asset;
    asset.urls[engine::kModelUrlKey] = "https://models.example/chair.glb";
    asset.bboxMax = {100, 37, 100};
    // The managers are new in each iteration, so a model they hold from one pass cannot serve the
    // next.
    for (auto _ : state) {
        auto http = std::make_shared<test::ScriptedHttp>();
        // The reply has to be in place before the first item asks for the URL.
        http->serve(asset.urls[0], test::ScriptedHttp::Reply::success(heavyModel()));
        auto assets = std::make_shared<viewer::data::AssetManager>(http);
        auto resources = std::make_shared<engine::ResourceManager>(http);
        viewer::scenegraph::Scenegraph scene;
        for (int64_t i = 0; i < state.range(0); ++i) {
            auto item = std::make_shared<viewer::data::Item>(object, asset);
            scene.addNode(item->node);
            item->loadAsset(assets, resources, nullptr);
        }
        benchmark::DoNotOptimize(scene.update(0));
    }
}
BENCHMARK(placeItemsOfOneUrl)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);
// One download and one decode for all: without sharing, 200 items would cost 200 times one.
const bench::Ratio kOneDecode("200 items of one URL / 1 item", "placeItemsOfOneUrl/200",
                              "placeItemsOfOneUrl/1", 4);

std::vector<unsigned char> searchReply(int hits) {
    std::string text = R"({"hits":{"hits":[)";
    for (int i = 0; i < hits; ++i) {
        if (i > 0) text += ",";
        text += R"({"_id":"id-)" + std::to_string(i) + R"(","_source":{"model":"m)" +
                std::to_string(i) +
                R"(","name":"Chair","bbox_min":[0,0,0],"bbox_max":[50,50,90],"level":0,)"
                R"("tags":[1,2,3],"materials":[{"name":"Seat","variations":[{"id":1},{"id":2}]}],)"
                R"("light":{"wattage":40,"color":"#ffeecc"}}})";
    }
    return {text.begin(), text.end()};
}

void parseSearchReply(benchmark::State& state) {
    // Built ahead of the loop, so that the time covers the parser and not the string building.
    const auto reply = searchReply(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::parseAssetSearchResponse(reply, 1));
}
BENCHMARK(parseSearchReply)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// The names are the function name and the Arg value joined by a slash, so a change to either
// registration must be repeated here.
const bench::Ratio kLinear("1,000 hits / 100 hits", "parseSearchReply/1000", "parseSearchReply/100",
                           13);

}  // namespace
