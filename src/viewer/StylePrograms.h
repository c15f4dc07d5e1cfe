#pragma once

#include <memory>

namespace kv::viewer::rendering {
class ModelShaderProgram;
class MetallicRoughnessShaderProgram;
class MetallicRoughnessFactorShaderProgram;
class NormalShaderProgram;
}  // namespace kv::viewer::rendering

namespace kv::viewer {

/// The shader programs of the render styles that draw the render queue, made for each GL context
/// and dropped with it; empty until the first context. The renderer's frame and its asset
/// pictures draw with them. GL thread.
struct StylePrograms {
    /// Makes all five, replacing those of an earlier context.
    void create();
    /// Drops them with their context, whose generation is already retired.
    void release();

    std::shared_ptr<rendering::ModelShaderProgram> modelProgram;
    std::shared_ptr<rendering::MetallicRoughnessShaderProgram> metallicRoughnessProgram;
    std::shared_ptr<rendering::MetallicRoughnessFactorShaderProgram> metallicRoughnessFactorProgram;
    std::shared_ptr<rendering::NormalShaderProgram> normalProgram;     ///< Without normal maps.
    std::shared_ptr<rendering::NormalShaderProgram> normalMapProgram;  ///< With normal maps.
};

}  // namespace kv::viewer
