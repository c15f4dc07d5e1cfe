// Draws the sample flat the way the Java end-to-end test does, with every catalogue answer given
// at once and no Java in between, and writes the picture that the Java side must match.
// Usage: android_sample_reference OUTPUT.png

#include <cstdio>
#include <memory>

#include "HeadlessGl.h"
#include "documents/JsonProjectReader.h"
#include "foundation/File.h"
#include "scene/OverviewCameraController.h"
#include "support/Paths.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace {

// The Java test draws the same size and design, with the same view.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kGroundFloor = 101;
constexpr float kTilt = 55;
constexpr float kRotation = 25;

void drawUntilQuiet(kv::viewer::FloorplanRenderer& renderer) {
    for (int frame = 0; frame < 16 && renderer.needsRender(); ++frame) renderer.render();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    auto surface = kv::host::HeadlessGl::create(kv::host::HeadlessGl::versionFromEnvironment(),
                                                kWidth, kHeight);
    if (!surface) return 1;
    const auto project = kv::engine::projectFromJsonFile(kv::test::sourcePath("samples/flat.json"));
    const auto design = project->findDesign(kGroundFloor);
    if (!design) return 1;

    auto http = std::make_shared<kv::test::ScriptedHttp>();
    kv::test::SampleCatalogue::serveAtOnce(*http);
    auto renderer = std::make_shared<kv::viewer::FloorplanRenderer>(http);
    renderer->onSurfaceCreated();
    renderer->onSurfaceChanged(kWidth, kHeight);
    auto controller = std::make_shared<kv::viewer::scenegraph::OverviewCameraController>();
    renderer->setCameraController(controller);
    // As the bridge's natives do.
    renderer->setDesign(*design, true, false, {});
    renderer->setCeilingsVisible(design->showCeilings3D);
    controller->setFloorplanBounds(renderer->bounds());
    controller->reset();
    drawUntilQuiet(*renderer);
    controller->setViewTilt(kTilt);
    controller->setViewRotation(kRotation);
    drawUntilQuiet(*renderer);
    renderer->render();

    const kv::util::Image picture = kv::host::HeadlessGl::readPixels(0, 0, kWidth, kHeight);
    renderer->onSurfaceDestroyed();
    return kv::host::HeadlessGl::writePng(picture, argv[1]) ? 0 : 1;
}
