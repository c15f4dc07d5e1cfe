#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "HeadlessGl.h"
#include "Ratio.h"
#include "render/RenderQueue.h"
#include "render/gl/GlContext.h"
#include "render/programs/ModelShaderProgram.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"
#include "support/RenderScene.h"

// Counts what our code and the standard library allocate; Mesa allocates with malloc. The
// replacement pairs malloc and free itself, which the compiler cannot see once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kv::viewer::rendering {
namespace {

using scenegraph::Node;

/// The process's one context, with a tiny surface: the frames cost draw calls, not pixels.
host::HeadlessGl& context() {
    static const std::unique_ptr<host::HeadlessGl> gl = [] {
        auto made = host::HeadlessGl::create(3, 4, 4);
        gles20::GlContext::contextCreated();
        return made;
    }();
    return *gl;
}

/// A few meshes with materials of their own, shown by many nodes, as furniture is.
struct Furniture {
    static constexpr int kModels = 4;

    Furniture() {
        for (int i = 0; i < kModels; ++i) {
            auto material = test::commonMaterial({0.2f * i, 0.5f, 0.5f, 1});
            models.push_back(test::meshNode(
                {test::meshOf({test::square(-0.01f, -0.01f, 0.01f, 0.01f, 0, material)})}));
        }
    }

    std::vector<std::shared_ptr<Node>> place(int count, bool withModels = true) const {
        std::vector<std::shared_ptr<Node>> nodes;
        nodes.reserve(count);
        for (int i = 0; i < count; ++i) {
            nodes.push_back(std::make_shared<Node>("item"));
            nodes.back()->translate({0.001f * (i % 100) - 0.05f, 0.001f * (i / 100 % 100), 0});
            if (withModels) nodes.back()->setGltfNode(models[i % kModels]);
        }
        return nodes;
    }

    std::vector<std::shared_ptr<gltf::Node>> models;
};

std::shared_ptr<ModelShaderProgram> modelProgram(const test::RenderScene& scene) {
    auto program = std::make_shared<ModelShaderProgram>();
    program->use();
    program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    return program;
}

/// Attaches n items, draws them once and removes them, one by one.
void attachDrawRemove(benchmark::State& state) {
    context();
    const int n = static_cast<int>(state.range(0));
    const Furniture furniture;
    test::RenderScene scene;
    const auto program = modelProgram(scene);
    const auto layer = std::make_shared<Node>("furniture");
    scene.graph.addNode(layer);
    for (auto _ : state) {
        // As items arrive: attached first, their models given when loaded.
        const auto items = furniture.place(n, false);
        for (size_t i = 0; i < items.size(); ++i) {
            scene.graph.addNode(items[i], layer);
            items[i]->setGltfNode(furniture.models[i % Furniture::kModels]);
        }
        scene.update();
        scene.queue->render(scene.camera, program, false, false);
        for (const auto& item : items) scene.graph.removeNode(item);
        scene.queue->render(scene.camera, program, false, false);
        glFinish();
    }
}
BENCHMARK(attachDrawRemove)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
// Sorting waits for the draw, and removal for the next one: linear work with one sort.
const bench::Ratio kScaling("attach, draw, remove: 5,000 items / 500", "attachDrawRemove/5000",
                            "attachDrawRemove/500", 15);

constexpr int kSteadyEntries = 2000;

/// A frame of the queue, once every GL object exists.
void steadyFrame(benchmark::State& state) {
    context();
    const Furniture furniture;
    test::RenderScene scene;
    const auto program = modelProgram(scene);
    for (const auto& item : furniture.place(kSteadyEntries)) scene.graph.addNode(item);
    scene.update();
    scene.queue->render(scene.camera, program, false, false);
    glFinish();

    // The GL objects in use, by probing the low names.
    const auto liveObjects = [] {
        long count = 0;
        for (GLuint name = 1; name < 20000; ++name) {
            count += glIsBuffer(name) + glIsTexture(name) + glIsFramebuffer(name) +
                     glIsProgram(name) + glIsShader(name);
        }
        return count;
    };
    const long objectsBefore = liveObjects();
    const long allocationsBefore = allocations;
    long frames = 0;
    for (auto _ : state) {
        scene.queue->render(scene.camera, program, false, false);
        glFinish();
        ++frames;
    }
    if (allocations != allocationsBefore) {
        state.SkipWithError("a steady frame allocated memory");
    } else if (liveObjects() != objectsBefore) {
        state.SkipWithError("a steady frame made GL objects");
    }
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(steadyFrame)->Unit(benchmark::kMillisecond);

/// The same draw calls and model matrices as the steady frame, without the queue and program.
void bareLoop(benchmark::State& state) {
    context();
    const Furniture furniture;
    test::RenderScene scene;
    const auto program = modelProgram(scene);
    const auto items = furniture.place(kSteadyEntries);
    for (const auto& item : items) scene.graph.addNode(item);
    scene.update();
    scene.queue->render(scene.camera, program, false, false);  // makes the GL objects

    // Draw in the queue's order, grouped by model, with each model's buffers bound once.
    struct Draw {
        const util::Mat4* matrix;
        const gltf::Primitive* primitive;
    };
    std::vector<Draw> draws;
    for (int model = 0; model < Furniture::kModels; ++model) {
        for (size_t i = model; i < items.size(); i += Furniture::kModels) {
            draws.push_back(
                {&items[i]->worldMatrix, &furniture.models[model]->meshes[0]->primitives[0]});
        }
    }
    std::vector<gles20::Buffer> vertices;
    std::vector<gles20::Buffer> indices;
    for (const auto& model : furniture.models) {
        const gltf::Primitive& primitive = model->meshes[0]->primitives[0];
        vertices.emplace_back(*primitive.attributes.at("POSITION")->bufferView, GL_STATIC_DRAW);
        indices.emplace_back(*primitive.indices->bufferView, GL_STATIC_DRAW);
    }
    const GLint modelMatrix = program->uniformLocation("uModelMatrix");
    const GLint position = program->attributeLocation("aPosition");
    program->use();
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    for (auto _ : state) {
        const gltf::Primitive* bound = nullptr;
        int model = -1;
        for (const Draw& draw : draws) {
            if (draw.primitive != bound) {
                bound = draw.primitive;
                ++model;
                vertices[model].bind(GL_ARRAY_BUFFER);
                glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 0,
                                      nullptr);
                indices[model].bind(GL_ELEMENT_ARRAY_BUFFER);
            }
            glUniformMatrix4fv(modelMatrix, 1, GL_FALSE, draw.matrix->data());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    glDisableVertexAttribArray(static_cast<GLuint>(position));
}
BENCHMARK(bareLoop)->Unit(benchmark::kMillisecond);
const bench::Ratio kOverhead("steady frame of 2,000 entries / bare draw loop", "steadyFrame",
                             "bareLoop", 1.3);

}  // namespace
}  // namespace kv::viewer::rendering
