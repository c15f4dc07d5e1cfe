/*
 * Makes and drops the five shader programs of the render styles as one set, held through shared
 * pointers that other holders may share.
 */
#include "viewer/StylePrograms.h"

#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"

namespace kv::viewer {

void StylePrograms::create() {
    modelProgram = std::make_shared<rendering::ModelShaderProgram>();
    metallicRoughnessProgram = std::make_shared<rendering::MetallicRoughnessShaderProgram>();
    metallicRoughnessFactorProgram =
        std::make_shared<rendering::MetallicRoughnessFactorShaderProgram>();
    // One class serves both cases; the flag alone tells the two programs apart.
    normalProgram = std::make_shared<rendering::NormalShaderProgram>(false);
    normalMapProgram = std::make_shared<rendering::NormalShaderProgram>(true);
}

void StylePrograms::release() {
    // Drops only this struct's reference: a program that someone else still holds lives on until
    // they let go.
    modelProgram.reset();
    metallicRoughnessProgram.reset();
    metallicRoughnessFactorProgram.reset();
    normalProgram.reset();
    normalMapProgram.reset();
}

}  // namespace kv::viewer
