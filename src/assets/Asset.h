#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace kv::engine {

class IMetaProduct;

/// The lamp data of a catalogue item. Shared by every copy of its record; never changed after the
/// reply that made it has been read.
struct Light {
    float wattage = 55;
    bool colorFixed = false;
    bool wattageFixed = false;
    util::Vec4 color{0, 0, 0, 1};  ///< RGBA in 0..1.
};

/// What the catalogue knows of one item, as a plain value. Copies share the lamp and the product.
struct Asset {
    /// Only search records that carried a model, a name and both box corners are valid.
    bool valid = false;
    std::string id;     ///< The catalogue id, as the service gave it.
    std::string model;  ///< The model name from which the model URL is made.
    std::string name;
    /// How the model is placed: the search record's level (0 when it gives none), 1 for legacy
    /// records and invalid hits, -1 for the slices of openings.
    int level = 1;
    float surfaceHeight = 0;  ///< As the service gives it.
    util::Vec3 bboxMin;       ///< Centimetres.
    util::Vec3 bboxMax;       ///< Centimetres.
    /// For each material name of the model, the catalogue ids of its variants in reply order.
    std::map<std::string, std::vector<int>> variations;
    std::shared_ptr<const Light> light;
    /// `kModelUrlKey` and `kFallbackUrlKey` of UrlRules.h.
    std::map<int, std::string> urls;
    std::vector<int> tags;
    std::string metaType;  ///< "cylindo", "intiaro" or another kind of product.
    std::shared_ptr<const IMetaProduct> product;  ///< Set for configurable products.
    bool isGlb = false;
};

}  // namespace kv::engine
