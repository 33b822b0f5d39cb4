#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

namespace lumera::gtk {

// Converts a value that arrived from a page into JSON, as JSON.stringify would see it: strings,
// booleans, numbers (non-finite ones as null), null, arrays and plain objects; undefined and
// function members are left out, and lone surrogates in strings become U+FFFD. Empty for a value
// with no JSON form at all (undefined, a function), and for one nested deeper than `max_depth`
// or made of more than `max_values` values (array holes and left-out members count), which also
// stops cyclic structures: such a value is refused whole, never cut short.
std::optional<nlohmann::json> jsc_to_json(JSCValue* value, int max_depth = 64,
                                          std::size_t max_values = 10000);

}  // namespace lumera::gtk
