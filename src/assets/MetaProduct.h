#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/Json.h"

namespace kv::engine {

struct Asset;

/// Turns the options that a design chose for a configurable product into candidate model URLs,
/// best first. Immutable once its reply has been read; any thread.
class IMetaProduct {
public:
    virtual ~IMetaProduct() = default;

    virtual std::vector<std::string> urls(
        const Asset& asset, const std::map<std::string, std::string>& features) const = 0;

    int mode = 0;  ///< The `CdnMode` in force when the product was read.
};

/// A product whose variants are files named after their features, with the configurator's own
/// model service as the second choice.
class CylindoProduct : public IMetaProduct {
public:
    /// From the record's "meta" object; members that are missing or of another type stay default.
    explicit CylindoProduct(const util::JsonValue& meta);

    std::vector<std::string> urls(
        const Asset& asset, const std::map<std::string, std::string>& features) const override;

    std::string code;
    std::string name;
    int customerId = 0;
    int version = 0;
};

/// A product whose one model the configurator keeps under the design's "intiaro_id" feature.
class IntiaroProduct : public IMetaProduct {
public:
    /// One URL, or none without the feature. A feature value that cannot be put into a URL gives
    /// one empty URL, which fails like a download without being requested.
    std::vector<std::string> urls(
        const Asset& asset, const std::map<std::string, std::string>& features) const override;
};

/// Percent-encodes every byte but letters, digits and `-_.!~*'()`, in lower-case hexadecimal.
std::string urlEncode(const std::string& text);

}  // namespace kv::engine
