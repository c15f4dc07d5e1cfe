/*
 * Checks how AssetManager shares downloads, keeps results and hands them to callbacks, with
 * ScriptedHttp in place of a network. A test asks for a model or a picture, and the request then
 * waits until the test answers it by number or is answered at once with a reply set up through
 * serve. A result that was kept shows as a callback without a new request, so the tests compare
 * both counts as well as what was delivered.
 */
#include "assets/AssetManager.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "support/GlbBuilder.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttp.h"

namespace kv::viewer::data {
namespace {

using test::LogCapture;
using test::ScriptedHttp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Model = std::shared_ptr<gltf::GlTF>;

// Built on first use and shared after that. A function-local static is initialised once, even when
// the answering threads of the last test get here together.
const test::Bytes& soundGlb() {
    static const test::Bytes glb = test::QuadModel().glb();
    return glb;
}

/// The models that one request received, in order.
struct Received {
    // Guards both vectors, since a callback runs on the thread that answers. They grow under one
    // lock, so models[i] and boxes[i] belong to the same delivery.
    std::mutex mutex;
    std::vector<Model> models;
    std::vector<util::BoundingBox> boxes;

    // The lambda keeps a bare pointer to this object, which has to outlive the requests that still
    // wait with it: TearDown answers those after the locals of the test are gone.
    AssetManager::ModelCallback callback() {
        return [this](const Model& model, const util::BoundingBox& box) {
            const std::lock_guard lock(mutex);
            models.push_back(model);
            boxes.push_back(box);
        };
    }
    size_t count() {
        const std::lock_guard lock(mutex);
        return models.size();
    }
};

class AssetManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    std::shared_ptr<AssetManager> manager = std::make_shared<AssetManager>(http);
    // A download still on its way holds its manager, which holds the client: end them all, as a
    // transport that shuts down would.
    void TearDown() override {
        http->answerAll(
            [](const ScriptedHttp::Request&) { return ScriptedHttp::Reply::failure(); });
    }
};

TEST_F(AssetManagerTest, RequestsForOneUrlShareOneDownloadAndItsResult) {
    std::vector<int> order;
    Model first;
    Model second;
    manager->loadAsset(
        "https://m.example/a.glb",
        [&](const Model& model, const util::BoundingBox&) {
            order.push_back(1);
            first = model;
        },
        false);
    // The first request does not ask to keep the result and this one does, which is enough for the
    // third request below to be answered from memory.
    manager->loadAsset(
        "https://m.example/a.glb",
        [&](const Model& model, const util::BoundingBox& box) {
            order.push_back(2);
            second = model;
            EXPECT_FALSE(box.empty);
        },
        true);
    EXPECT_EQ(http->requestCount(), 1u);
    ASSERT_TRUE(http->answer(0, ScriptedHttp::Reply::success(soundGlb())));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_THAT(order, ElementsAre(1, 2));

    LogCapture log(util::LogLevel::Verbose);
    Received cached;
    manager->loadAsset("https://m.example/a.glb", cached.callback(), false);
    ASSERT_EQ(cached.count(), 1u) << "kept, since one of the requests asked for it";
    EXPECT_EQ(cached.models[0], first);
    EXPECT_THAT(log.texts(), ElementsAre("loadAsset: https://m.example/a.glb"));
    EXPECT_EQ(http->requestCount(), 1u);
}

TEST_F(AssetManagerTest, KeepsAResultOnlyWhenARequestAskedForIt) {
    Received results[2];
    // Without keep, two callbacks run on the answer, and the third request goes out again and
    // stays held: count 2, two requests. With keep, the third is answered from the cache: count 3,
    // one request. Together that makes the three requests counted at the end.
    for (const bool keep : {false, true}) {
        const std::string url = keep ? "https://m.example/kept.glb" : "https://m.example/b.glb";
        Received& received = results[keep];
        manager->loadAsset(url, received.callback(), keep);
        manager->loadAsset(url, received.callback(), false);
        // In the second round the unanswered repeat of b.glb is still held, so the newest request
        // has to be taken, not the first.
        http->answer(http->held().back(), ScriptedHttp::Reply::success(soundGlb()));
        manager->loadAsset(url, received.callback(), true);
        EXPECT_EQ(received.count(), keep ? 3u : 2u);
    }
    EXPECT_EQ(http->requestCount(), 3u) << "only the result that nobody kept is asked again";
    http->fail(http->held().back());
    EXPECT_EQ(results[0].count(), 3u);
}

TEST_F(AssetManagerTest, FailuresDeliverAnEmptyModelThatIsKept) {
    LogCapture log;
    const test::Bytes garbage{'g', 'l', 'T', 'F', 2, 0};
    // The cut file keeps 40 bytes: the 12-byte header, the 8 bytes that open the first chunk and
    // 20 bytes of its content. The garbage has the right magic but ends inside the header.
    const std::pair<std::string, ScriptedHttp::Reply> cases[] = {
        {"https://m.example/failed.glb", ScriptedHttp::Reply::failure()},
        {"https://m.example/empty.glb", ScriptedHttp::Reply::success(test::Bytes{})},
        {"https://m.example/cut.glb",
         ScriptedHttp::Reply::success(test::Bytes(soundGlb().begin(), soundGlb().begin() + 40))},
        {"https://m.example/garbage.glb", ScriptedHttp::Reply::success(garbage)},
    };
    for (const auto& [url, reply] : cases) {
        http->serve(url, reply);
        Received received;
        // The reply was set up beforehand, so the callback has run by the time loadAsset returns.
        // The second call finds the empty result kept and asks for nothing, which leaves one
        // request for each of the four URLs.
        manager->loadAsset(url, received.callback(), true);
        manager->loadAsset(url, received.callback(), true);
        ASSERT_EQ(received.count(), 2u) << url;
        EXPECT_FALSE(received.models[0]) << url;
        EXPECT_TRUE(received.boxes[0].empty) << url;
    }
    EXPECT_EQ(http->requestCount(), 4u) << "each failure is kept";
    const auto texts = log.texts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "Failed to load: https://m.example/failed.glb"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Empty download: https://m.example/empty.glb"),
              1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Failed to load: https://m.example/empty.glb"),
              0);
}

TEST_F(AssetManagerTest, OnlyALowerCaseGlbEndingIsReadAsAContainer) {
    // What counts is the end of the whole URL, query included: "a?.glb" passes although its ending
    // stands after the question mark, "x.glb?v=2" does not, and "glb" lacks the dot. The same
    // sound container is served each time, so the outcome depends on the reader chosen.
    const std::pair<std::string, bool> cases[] = {
        {"https://m.example/x.glb", true},      {"https://m.example/a?.glb", true},
        {"https://m.example/a&.glb", true},     {"https://m.example/x.GLB", false},
        {"https://m.example/x.glb?v=2", false}, {"glb", false},
    };
    for (const auto& [url, isContainer] : cases) {
        http->serve(url, ScriptedHttp::Reply::success(soundGlb()));
        Received received;
        manager->loadAsset(url, received.callback(), false);
        ASSERT_EQ(received.count(), 1u);
        // The MessagePack reader finds no model of its format in a container.
        EXPECT_EQ(received.models[0] != nullptr, isContainer) << url;
    }
}

TEST_F(AssetManagerTest, ClearDropsWaitingCallbacksAndTheLateReplyKeepsNothing) {
    const std::string url = "https://m.example/c.glb";
    Received dropped;
    manager->loadAsset(url, dropped.callback(), true);
    manager->clear();
    Received later;
    manager->loadAsset(url, later.callback(), true);
    // Request 0 is still on its way but lost its callback in the clear, so the second loadAsset
    // does not join it and sends request 1.
    ASSERT_EQ(http->requestCount(), 2u) << "a request after the clear downloads again";
    http->answer(0, ScriptedHttp::Reply::success(soundGlb()));
    EXPECT_EQ(dropped.count(), 0u);
    EXPECT_EQ(later.count(), 1u) << "the first reply serves whoever waits now";

    Received kept;
    manager->loadAsset("https://m.example/d.glb", kept.callback(), true);
    manager->clearAssetCache();
    // Requests keep the numbers in which they were sent: 0 and 1 were for c.glb, and 1 is still
    // unanswered, so d.glb is 2.
    http->answer(2, ScriptedHttp::Reply::success(soundGlb()));
    EXPECT_EQ(kept.count(), 1u) << "clearing the cache leaves the waiting requests";
}

TEST_F(AssetManagerTest, AnEndedDownloadServesItsWaitingRequestsOnceAndNobodyElse) {
    const std::string url = "https://m.example/e.glb";
    Received waiting;
    manager->loadAsset(url, waiting.callback(), true);
    const auto model = std::make_shared<gltf::GlTF>();
    util::BoundingBox box;
    box.extend(util::Vec3(1, 2, 3));
    manager->assetLoaded(url, model, box);
    ASSERT_EQ(waiting.count(), 1u);
    EXPECT_EQ(waiting.models[0], model);
    EXPECT_EQ(waiting.boxes[0].max, util::Vec3(1, 2, 3));

    // The download's own reply now finds nobody waiting, and the result given above stays kept.
    http->answer(0, ScriptedHttp::Reply::success(soundGlb()));
    EXPECT_EQ(waiting.count(), 1u);
    Received later;
    manager->loadAsset(url, later.callback(), false);
    ASSERT_EQ(later.count(), 1u);
    EXPECT_EQ(later.models[0], model);
    EXPECT_EQ(http->requestCount(), 1u);

    // No request was made for this picture. The null is kept as its result all the same, so
    // loadTexture answers at once with null and the count stays at 1.
    manager->textureLoaded("https://m.example/nobody.png", nullptr);
    std::vector<std::shared_ptr<util::Image>> images;
    manager->loadTexture(
        "https://m.example/nobody.png",
        [&](const std::shared_ptr<util::Image>& image) { images.push_back(image); });
    EXPECT_THAT(images, ElementsAre(nullptr)) << "a picture is kept even when nobody waited";
    EXPECT_EQ(http->requestCount(), 1u);
}

// The callback re-enters the manager while a delivery is under way, so the manager must not hold a
// non-recursive lock when it calls out. The repeat for its own URL is served without a new
// download: the two requests are e.glb and other.glb.
TEST_F(AssetManagerTest, ACallbackMayAskAgainForItsOwnUrlAndOthers) {
    const std::string url = "https://m.example/e.glb";
    http->serve("https://m.example/other.glb", ScriptedHttp::Reply::success(soundGlb()));
    Received again;
    Received other;
    manager->loadAsset(
        url,
        [&](const Model&, const util::BoundingBox&) {
            manager->loadAsset(url, again.callback(), true);
            manager->loadAsset("https://m.example/other.glb", other.callback(), true);
        },
        true);
    http->answer(0, ScriptedHttp::Reply::success(soundGlb()));
    EXPECT_EQ(again.count(), 1u);
    EXPECT_EQ(other.count(), 1u);
    EXPECT_EQ(http->requestCount(), 2u);
}

TEST_F(AssetManagerTest, ADownloadInFlightHoldsTheManagerUntilItIsDelivered) {
    std::weak_ptr<AssetManager> watch = manager;
    Received received;
    manager->loadAsset("https://m.example/f.glb", received.callback(), true);
    manager->loadTexture("https://m.example/f.png", [](const std::shared_ptr<util::Image>&) {});
    // From here the two downloads are the only owners. Ending the model's leaves the picture's,
    // and ending that one frees the manager. The failure still reaches the callback although the
    // test had let go.
    manager.reset();
    EXPECT_FALSE(watch.expired());
    http->fail(0);
    EXPECT_FALSE(watch.expired());
    http->fail(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(received.count(), 1u);
}

// The GL thread only uploads: a model is handed on with its pictures decoded, on the thread that
// delivered it.
TEST_F(AssetManagerTest, AModelArrivesWithItsPicturesDecoded) {
    test::QuadModel quad;
    const auto png = util::Image(3, 2, util::Vec4(1, 0, 0, 1)).encodePng();
    // The PNG starts at byte 140 of the body. With a PNG of n bytes the buffer becomes 140 + n
    // long and view 4 gets length n; both lengths in the JSON have to follow, or they would not
    // match the bytes.
    quad.body.resize(140);
    quad.body.insert(quad.body.end(), png.begin(), png.end());
    quad.set("/buffers/0/byteLength", std::to_string(quad.body.size()))
        .set("/bufferViews/4/byteLength", std::to_string(png.size()))
        .set("/textures", R"([{"source": 0}])");
    http->serve("https://m.example/pictured.glb", ScriptedHttp::Reply::success(quad.glb()));
    Received received;
    manager->loadAsset("https://m.example/pictured.glb", received.callback(), false);
    ASSERT_EQ(received.count(), 1u);
    ASSERT_TRUE(received.models[0]);
    const auto& decoded = received.models[0]->images.at("0")->decoded;
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
}

TEST_F(AssetManagerTest, PicturesAreDecodedOnceAndAlwaysKept) {
    LogCapture log;
    const auto png = util::Image(2, 2, util::Vec4(1, 0, 0, 1)).encodePng();
    http->serve("https://m.example/p.png", ScriptedHttp::Reply::success(png));
    http->serve("https://m.example/bad.png", ScriptedHttp::Reply::success(std::string("nope")));
    std::vector<std::shared_ptr<util::Image>> images;
    const auto collect = [&](const std::shared_ptr<util::Image>& image) {
        images.push_back(image);
    };
    // Two rounds give images in the order good, bad, good, bad. The second round comes from
    // memory: images[2] is the same object as images[0], and the null for the bad picture is kept
    // too, hence two requests and one log line.
    for (int i = 0; i < 2; ++i) {
        manager->loadTexture("https://m.example/p.png", collect);
        manager->loadTexture("https://m.example/bad.png", collect);
    }
    ASSERT_EQ(images.size(), 4u);
    ASSERT_TRUE(images[0]);
    EXPECT_EQ(images[0]->width, 2);
    EXPECT_EQ(images[0], images[2]);
    EXPECT_FALSE(images[1]);
    EXPECT_FALSE(images[3]);
    EXPECT_EQ(http->requestCount(), 2u);
    EXPECT_THAT(log.texts(), ElementsAre("Could not load image: https://m.example/bad.png"));
}

TEST_F(AssetManagerTest, AnswersFromFourThreadsWhileRequestsAndClearsGoOn) {
    constexpr int kUrls = 40;
    Received received;
    for (int i = 0; i < kUrls; ++i) {
        manager->loadAsset("https://m.example/t" + std::to_string(i) + ".glb", received.callback(),
                           true);
    }
    const auto held = http->held();
    ASSERT_EQ(held.size(), static_cast<size_t>(kUrls));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 4, t + 8 and so on, so no request is answered twice. Those
            // with an index divisible by 3 fail, and a failure counts as a delivery too.
            for (size_t i = t; i < held.size(); i += 4) {
                http->answer(held[i], i % 3 ? ScriptedHttp::Reply::success(soundGlb())
                                            : ScriptedHttp::Reply::failure());
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        // Runs against the answers. A clear may drop a kept result, so these calls can start new
        // downloads; their callbacks refer to nothing and may run at any time.
        manager->loadAsset(
            "https://m.example/t" + std::to_string(i % kUrls) + ".glb",
            [](const Model&, const util::BoundingBox&) {}, i % 2 == 0);
        if (i % 10 == 0) manager->clearAssetCache();
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(received.count(), static_cast<size_t>(kUrls));
    http->answerAll([](const ScriptedHttp::Request&) { return ScriptedHttp::Reply::failure(); });
}

}  // namespace
}  // namespace kv::viewer::data
