/*
 * Turns a light record into an entry of the writer's light list and returns its index; a light met
 * again, told by its address, gets the index it already has.
 */
#include "export/ExportWriter.h"
#include "models/gltf/GlTF.h"

namespace kv::gltf {
namespace {

const char* typeName(LightType type) {
    switch (type) {
    case LightType::Point: return "point";
    case LightType::Spot: return "spot";
    default: return "directional";
    }
}

}  // namespace

int ExportWriter::writeLight(const std::shared_ptr<KHRLightPunctual>& light) {
    if (const auto found = lightIndices_.find(light.get()); found != lightIndices_.end()) {
        return found->second;
    }
    Value object = this->object();
    if (settings_.writeNames) add(object, "name", light->name);
    // StringRef keeps the pointer without copying, which works because typeName returns literals.
    add(object, "type", Value(rapidjson::StringRef(typeName(light->type))));
    add(object, "color", numbers(light->color));
    add(object, "intensity", number(light->intensity));
    // glTF takes a missing range for an unlimited one and allows no range of 0, so 0 is expressed
    // by leaving the member out.
    if (!(light->range == 0)) add(object, "range", number(light->range));
    if (light->type == LightType::Spot) {
        Value spot = this->object();
        add(spot, "innerConeAngle", number(light->innerConeAngle));
        add(spot, "outerConeAngle", number(light->outerConeAngle));
        add(object, "spot", std::move(spot));
    }
    const int index = append(lights_, std::move(object));
    lightIndices_.emplace(light.get(), index);
    return index;
}

}  // namespace kv::gltf
