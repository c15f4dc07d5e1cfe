#pragma once

#include <memory>

#include "models/rendering/Material.h"
#include "models/rendering/Mesh.h"

namespace kv::viewer::rendering {

/// A mesh with its material, drawn as one piece. Scene-graph nodes keep a list of them.
class Renderable {
public:
    Renderable(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
        : mesh_(std::move(mesh)), material_(std::move(material)) {}
    virtual ~Renderable() = default;

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    const std::shared_ptr<Material>& material() const { return material_; }

private:
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
};

}  // namespace kv::viewer::rendering
