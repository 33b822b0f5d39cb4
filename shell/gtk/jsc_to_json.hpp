#pragma once

#include <jsc/jsc.h>

#include <optional>

#include <nlohmann/json.hpp>

namespace lumera::gtk {

// Converts a value that arrived from a page into JSON, as JSON.stringify would see it: strings,
// booleans, numbers (non-finite ones as null), null, arrays and plain objects; undefined and
// function members are left out. Empty for a value with no JSON form at all (undefined, a
// function) or one nested deeper than `max_depth`, which also stops cyclic structures.
std::optional<nlohmann::json> jsc_to_json(JSCValue* value, int max_depth = 64);

}  // namespace lumera::gtk
