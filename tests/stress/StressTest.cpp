// The whole renderer under threads and lifetimes. Four threads deliver and fail downloads in a
// seeded random order while the GL thread draws, replaces designs and floors, picks, exports,
// reads pictures back and loses its context; at the end it drops the renderer with answers still
// outstanding, and the threads deliver those into nothing. The sanitizers find the races, the
// use after free and the leaks; the test itself checks that everything ends and lets go.
//
// KV_STRESS_SEED picks another schedule, KV_STRESS_STEPS makes it longer; both are printed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/Endpoints.h"
#include "assets/Item.h"
#include "assets/ResourceManager.h"
#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "documents/KvmlReader.h"
#include "export/SceneExport.h"
#include "foundation/File.h"
#include "passes/BackplateRenderer.h"
#include "render/gl/GlContext.h"
#include "render/gl/Texture.h"
#include "scene/OverviewCameraController.h"
#include "scene/Scenegraph.h"
#include "support/AllocatedBytes.h"
#include "support/DesignBuilder.h"
#include "support/GlTest.h"
#include "support/Paths.h"
#include "support/ProgressRecord.h"
#include "support/SampleCatalogue.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using rendering::gles20::GlName;
using test::SampleCatalogue;
using test::ScriptedHttp;

constexpr unsigned kDefaultSeed = 20261229;
constexpr unsigned kDefaultSteps = 160;
constexpr int kAnswerThreads = 4;
constexpr int kGroundFloor = 101;
constexpr int kLoft = 201;
/// One answer in this many is a failure.
constexpr unsigned kFailureOdds = 4;

unsigned setting(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

/// Threads that answer the held requests of a client one at a time, each taking a random one and
/// failing one in `kFailureOdds`, from generators seeded one after the other from the seed.
class AnswerThreads {
public:
    AnswerThreads(ScriptedHttp& http, unsigned seed) : http_(http) {
        for (int t = 0; t < kAnswerThreads; ++t) {
            threads_.emplace_back([this, seed, t] { run(seed + 1 + static_cast<unsigned>(t)); });
        }
    }
    ~AnswerThreads() { finish(); }
    AnswerThreads(const AnswerThreads&) = delete;
    AnswerThreads& operator=(const AnswerThreads&) = delete;

    /// Returns once no thread is answering, and none starts until `resume`.
    void pause() {
        std::unique_lock lock(mutex_);
        paused_ = true;
        changed_.wait(lock, [this] { return busy_ == 0; });
    }
    void resume() {
        {
            const std::lock_guard lock(mutex_);
            paused_ = false;
        }
        changed_.notify_all();
    }
    /// Returns once nothing is held and no thread is answering. Only answers make requests while
    /// the caller waits, and each answer ends with a notice.
    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return busy_ == 0 && http_.held().empty(); });
    }
    /// Lets the threads end once nothing is held any more, and waits for them.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            finishing_ = true;
            paused_ = false;
        }
        changed_.notify_all();
        for (auto& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }
    size_t answered() const { return answered_; }
    size_t failed() const { return failed_; }

private:
    void run(unsigned seed) {
        std::mt19937 random(seed);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !paused_; });
                if (http_.held().empty()) {
                    if (finishing_) return;
                    // Requests of the GL thread come with no notice: a short wait for work, which
                    // nothing that the test checks depends on.
                    changed_.wait_for(lock, std::chrono::milliseconds(2));
                    continue;
                }
                ++busy_;
            }
            answerOne(random);
            {
                const std::lock_guard lock(mutex_);
                --busy_;
            }
            changed_.notify_all();
        }
    }

    void answerOne(std::mt19937& random) {
        const auto tickets = http_.held();
        if (tickets.empty()) return;  // another thread took the last one
        const size_t ticket = tickets[random() % tickets.size()];
        const bool failure = random() % kFailureOdds == 0;
        const bool done = http_.answerWith(ticket, [failure](const ScriptedHttp::Request& request) {
            return failure ? ScriptedHttp::Reply::failure() : SampleCatalogue::replyFor(request);
        });
        if (done) ++(failure ? failed_ : answered_);
        // Now and then the others get ahead.
        for (unsigned i = random() % 3; i > 0; --i) std::this_thread::yield();
    }

    ScriptedHttp& http_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool finishing_ = false;
    int busy_ = 0;
    std::atomic<size_t> answered_{0};
    std::atomic<size_t> failed_{0};
};

/// A grid of rooms furnished with copies of the sample's furniture, so that built designs ask the
/// catalogue for records and models as the sample does. The copies are numbered from `id` times
/// 1000, so that an item tells which design it was made for.
std::shared_ptr<engine::model::Design> furnishedGrid(int walls, const engine::model::Design& from,
                                                     int id) {
    auto design = test::gridOfRooms(walls);
    design->id = id;
    design->name = "grid " + std::to_string(walls);
    for (const auto& object : from.objects) {
        if (!object) continue;
        auto copy = std::make_shared<engine::model::Object>(*object);
        copy->index = id * 1000 + static_cast<int>(design->objects.size());
        design->objects.push_back(std::move(copy));
    }
    return design;
}

class Stress : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        const auto text = util::readFile(test::sourcePath("samples/flat.json"));
        ASSERT_TRUE(text);
        project = engine::projectFromJson(*text);
        ASSERT_TRUE(project);
        ground = project->findDesign(kGroundFloor);
        loft = project->findDesign(kLoft);
        ASSERT_TRUE(ground && loft);
        // The same flat written in the other project format.
        markupProject = engine::projectFromXmlFile(test::sourcePath("samples/flat.kvml"));
        ASSERT_TRUE(markupProject);
        markupGround = markupProject->findDesign(kGroundFloor);
        ASSERT_TRUE(markupGround);
        for (const int walls : {12, 40}) grids.push_back(furnishedGrid(walls, *ground, walls));
        http = std::make_shared<ScriptedHttp>();
    }

    std::shared_ptr<FloorplanRenderer> makeRenderer() {
        auto made = std::make_shared<FloorplanRenderer>(http);
        made->onSurfaceCreated();
        made->onSurfaceChanged(kSize, kSize);
        controller = std::make_shared<scenegraph::OverviewCameraController>();
        controller->setViewport(kSize, kSize);
        made->setCameraController(controller);
        return made;
    }

    /// Looks at the whole plan from above at a slant.
    void frame(FloorplanRenderer& renderer) {
        controller->setFloorplanBounds(renderer.bounds());
        controller->reset();
        controller->setViewTilt(50);
    }

    void drawUntilQuiet(FloorplanRenderer& renderer) {
        for (int frame = 0; frame < 8 && renderer.needsRender(); ++frame) renderer.render();
        EXPECT_FALSE(renderer.needsRender()) << "still asks for frames";
    }

    /// Items only of objects of `design`, each hanging below the current plan.
    static void expectOnlyItemsOf(const engine::model::Design& design,
                                  FloorplanRenderer& renderer) {
        std::set<int> numbers;
        for (const auto& object : design.objects) {
            if (object) numbers.insert(object->index);
        }
        const auto lock = renderer.scenegraph()->lockScene();
        EXPECT_LE(renderer.items().size(), design.objects.size() + openingCount(design));
        for (const auto& item : renderer.items()) {
            if (!item->isOpening) {
                EXPECT_TRUE(numbers.count(item->index)) << "an item of another design";
            }
            auto parent = item->node->getParent();
            while (parent && parent != renderer.floorplanNode()) parent = parent->getParent();
            EXPECT_TRUE(parent) << "an item outside the shown plan";
        }
    }

    static size_t openingCount(const engine::model::Design& design) {
        size_t count = 0;
        for (const auto& wall : design.walls) {
            if (wall) count += wall->openings.size();
        }
        return count;
    }

    /// The GL names that a renderer leaves behind once it is gone: the white texture that stands
    /// in for missing ones, made again for each context.
    static long namesWithoutRenderer() {
        GlName::deleteOrphans();
        rendering::gles20::Texture::getDefault();
        return GlName::liveCount();
    }

    std::unique_ptr<engine::Kvml> project;
    std::shared_ptr<engine::model::Design> ground;
    std::shared_ptr<engine::model::Design> loft;
    std::unique_ptr<engine::Kvml> markupProject;
    std::shared_ptr<engine::model::Design> markupGround;
    std::vector<std::shared_ptr<engine::model::Design>> grids;
    std::shared_ptr<ScriptedHttp> http;
    std::shared_ptr<scenegraph::OverviewCameraController> controller;
};

void expectGlb(const FloorplanRenderer::Bytes& glb) {
    ASSERT_GE(glb.size(), 12u);
    EXPECT_EQ(std::string(glb.begin(), glb.begin() + 4), "glTF");
}

/// What the GL thread does in one step of the schedule.
enum class Step {
    Draw,
    SampleDesign,
    BuiltDesign,
    OtherFloor,
    ClearFloors,
    ShowFloors,
    Pick,
    Export,
    ReadBack,
    LoseContext,
    RecreateSurface,
    XRay,
    Cut,
    View,
    Pictures,
    AssetPicture,
    Settle,
    Hold,
};

/// How often each step comes, in the order of `Step`.
const std::vector<double> kStepWeights{30, 6, 6, 5, 2, 2, 8, 3, 3, 2, 2, 4, 3, 5, 3, 3, 3, 4};

TEST_F(Stress, ThreadsAndLifetimes) {
    const unsigned seed = setting("KV_STRESS_SEED", kDefaultSeed);
    const unsigned steps = setting("KV_STRESS_STEPS", kDefaultSteps);
    std::printf("stress: seed %u, %u steps\n", seed, steps);
    RecordProperty("seed", std::to_string(seed));
    // Numbers are drawn into locals before a call that takes several of them: the language leaves
    // the order of its arguments open, and a seed must give one schedule under every compiler.
    std::mt19937 random(seed);
    const auto chance = [&random](unsigned odds) { return random() % odds == 0; };
    std::discrete_distribution<int> pickStep(kStepWeights.begin(), kStepWeights.end());

    const long namesBefore = namesWithoutRenderer();
    auto renderer = makeRenderer();
    const std::string picture =
        engine::thumbnailBaseUrl + "/cdb/textures/floor_and_wall/original/oak_natural.png";
    std::vector<std::string> productIds;
    for (const auto& object : ground->objects) {
        if (object && object->type == "furniture") productIds.push_back(object->assetId);
    }
    ASSERT_FALSE(productIds.empty());
    // How often each asset picture was answered, by picture or by error: once, or not at all when
    // a new design dropped its download.
    std::vector<std::shared_ptr<std::atomic<int>>> pictureAnswers;
    AnswerThreads answers(*http, seed);
    // The design shown, and the progress of its load.
    const engine::model::Design* shown = ground.get();
    auto progress = std::make_shared<test::ProgressRecord>();
    const auto show = [&](const engine::model::Design& design) {
        shown = &design;
        progress = std::make_shared<test::ProgressRecord>();
        const bool groupWallParts = chance(2);
        const bool resetCaches = chance(2);
        renderer->setDesign(design, resetCaches, groupWallParts,
                            test::ProgressRecord::into(progress));
        frame(*renderer);
    };
    show(*ground);

    std::thread exporter;
    // While held, the answers wait until this step: designs and floors are replaced under them.
    unsigned heldUntil = 0;
    for (unsigned step = 0; step < steps; ++step) {
        if (heldUntil && step >= heldUntil) {
            answers.resume();
            heldUntil = 0;
        }
        switch (static_cast<Step>(pickStep(random))) {
        case Step::Draw:
            for (unsigned frames = 1 + random() % 3; frames > 0; --frames) renderer->render();
            break;
        case Step::SampleDesign: {
            const int which = static_cast<int>(random() % 3);
            show(which == 0 ? *ground : which == 1 ? *markupGround : *loft);
            break;
        }
        case Step::BuiltDesign: show(*grids[random() % grids.size()]); break;
        case Step::OtherFloor: {
            const engine::model::Design& floorDesign = chance(2) ? *loft : *grids[0];
            const int floor = 1 + static_cast<int>(random() % 3);
            renderer->setFloorDesign(floor, 2.6f, floorDesign, {});
            break;
        }
        case Step::ClearFloors: renderer->clearOtherFloors(); break;
        case Step::ShowFloors:
            renderer->setOtherFloorsVisible(chance(2));
            renderer->setFloorSpacing(chance(2) ? 0.0f : 0.5f);
            break;
        case Step::Pick: {
            std::shared_ptr<data::Item> item;
            util::Vec4 hit;
            const auto x = static_cast<float>(random() % kSize);
            const auto y = static_cast<float>(random() % kSize);
            if (!renderer->pick(x, y, item, hit)) {
                renderer->selectItem(nullptr);
            } else if (chance(4)) {
                renderer->removeItem(item);
            } else {
                renderer->selectItem(item);
            }
            break;
        }
        case Step::Export:
            if (chance(2)) {
                expectGlb(chance(2) ? renderer->exportGltf(chance(2))
                                    : renderer->exportScene(SceneExportOptions{}));
                break;
            }
            // An export may run on any thread, here beside the frames and the answers.
            if (exporter.joinable()) exporter.join();
            exporter = std::thread([renderer] { expectGlb(renderer->exportGltf(false)); });
            break;
        case Step::ReadBack: {
            const auto png = renderer->renderOffscreen(controller, 32, 24, {1, 1, 1, 1});
            ASSERT_GE(png.size(), 8u);
            EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
            break;
        }
        case Step::LoseContext:
            // Android's way: the next surface is created without the last one destroyed.
            loseContext(false);
            renderer->onSurfaceCreated();
            renderer->onSurfaceChanged(kSize, kSize);
            break;
        case Step::RecreateSurface:
            renderer->onSurfaceDestroyed();
            renderer->render();  // no surface: nothing at all
            loseContext(true);
            renderer->onSurfaceCreated();
            renderer->onSurfaceChanged(kSize, kSize);
            break;
        case Step::XRay: renderer->setXRayWallsEnabled(!renderer->isXRayWallsEnabled()); break;
        case Step::Cut: {
            const float heights[] = {0.0f, 1.2f, -1.0f, 1000.0f};
            renderer->setCutSection(heights[random() % 4]);
            break;
        }
        case Step::View:
            controller->rotateBy(static_cast<float>(random() % 360));
            renderer->setRenderStyle(static_cast<RenderStyle>(random() % 6));
            renderer->setDoorsVisible(chance(2));
            break;
        case Step::Pictures: {
            renderer->loadEnvironment(chance(3) ? "" : picture);
            const auto type =
                chance(2) ? rendering::BackplateType::Flat : rendering::BackplateType::Panorama;
            const std::string backplate = chance(3) ? "" : picture;
            renderer->setBackplateImage(backplate, type);
            break;
        }
        case Step::AssetPicture: {
            FloorplanRenderer::RenderAssetParams params;
            params.assetId = productIds[random() % productIds.size()];
            params.view = static_cast<int>(random() % 3);
            auto answered = std::make_shared<std::atomic<int>>(0);
            pictureAnswers.push_back(answered);
            renderer->renderAsset(
                params, [answered](const FloorplanRenderer::Bytes&) { ++*answered; },
                [answered](const std::string&) { ++*answered; });
            break;
        }
        case Step::Hold:
            if (heldUntil) break;
            answers.pause();
            heldUntil = step + 1 + random() % 8;
            break;
        case Step::Settle:
            // Every answer given: the load of the shown design has ended, and only its own items
            // are in the scene, each below its layers.
            answers.resume();
            heldUntil = 0;
            answers.waitUntilIdle();
            renderer->render();
            EXPECT_TRUE(progress->balanced()) << "step " << step;
            expectOnlyItemsOf(*shown, *renderer);
            break;
        }
        if (HasFatalFailure()) break;
    }

    if (exporter.joinable()) exporter.join();
    if (HasFatalFailure()) return;

    // The end: a new design whose answers are all outstanding when the renderer goes.
    answers.pause();
    renderer->setDesign(*ground, true, false, {});
    renderer->render();
    ASSERT_FALSE(http->held().empty());
    const std::weak_ptr<FloorplanRenderer> goneRenderer = renderer;
    const std::weak_ptr<data::AssetManager> goneAssets = renderer->assetManager();
    const std::weak_ptr<engine::ResourceManager> goneRecords = renderer->resourceManager();
    const std::weak_ptr<scenegraph::Scenegraph> goneScene = renderer->scenegraph();
    const size_t outstanding = http->held().size();
    answers.resume();
    if (chance(2)) {
        renderer.reset();
    } else {
        // As when a completion held the last reference: the renderer dies off the GL thread, and
        // its GL names wait for the GL thread.
        std::thread([last = std::move(renderer)]() mutable { last.reset(); }).join();
    }
    answers.finish();
    std::printf("stress: %zu answers, %zu failures, %zu outstanding at the end\n",
                answers.answered(), answers.failed(), outstanding);

    EXPECT_TRUE(http->held().empty());
    EXPECT_TRUE(goneRenderer.expired());
    EXPECT_TRUE(goneAssets.expired());
    EXPECT_TRUE(goneRecords.expired());
    EXPECT_TRUE(goneScene.expired());
    EXPECT_EQ(namesWithoutRenderer(), namesBefore) << "GL names left behind";
    int pictures = 0;
    for (const auto& answered : pictureAnswers) {
        EXPECT_LE(*answered, 1) << "an asset picture answered twice";
        pictures += *answered;
    }
    std::printf("stress: %d of %zu asset pictures answered\n", pictures, pictureAnswers.size());
}

// Each design replaces everything of the one before: its scene, its items, its floors and their
// GL objects. Over a run of designs, what is left from each would add up.
//
// The heap is measured right after the context was replaced: the GL driver keeps caches of its
// own while it draws, which come and go by megabytes from frame to frame, and go with their
// context. What stays of each context the test makes is about a hundred bytes of the driver's, so
// 200 bytes a design is the tolerance: less than any node, item or mesh of ours.
TEST_F(Stress, HundredDesignsInARowStayFlat) {
    constexpr int kDesigns = 100;
    constexpr int kSettled = 20;
    constexpr size_t kToleranceBytes = size_t{200} * (kDesigns - kSettled);
    auto renderer = makeRenderer();
    size_t settledBytes = 0;
    long settledNames = 0;
    for (int design = 1; design <= kDesigns; ++design) {
        // The sample and a built design by turns, each with the loft as the floor below.
        renderer->setDesign(design % 2 ? *ground : *grids[1], true, false, {});
        renderer->setFloorDesign(1, 2.6f, *loft, {});
        SampleCatalogue::answerHeldFromThreads(*http, kAnswerThreads);
        frame(*renderer);
        drawUntilQuiet(*renderer);
        // The fake client's own record of requests is no part of the renderer.
        http->forgetRequests();
        if (design != kSettled && design != kDesigns) continue;
        const long names = GlName::liveCount();
        renderer->onSurfaceDestroyed();
        loseContext(true);
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
        const size_t bytes = test::allocatedBytes();
        std::printf("stress: after design %d, %zu bytes of heap and %ld GL names\n", design, bytes,
                    names);
        if (design == kSettled) {
            settledBytes = bytes;
            settledNames = names;
            continue;
        }
        EXPECT_EQ(names, settledNames);
        EXPECT_LE(bytes, settledBytes + kToleranceBytes) << "grew by " << bytes - settledBytes;
    }
}

}  // namespace
}  // namespace kv::viewer
