#include "shell/gtk/jsc_to_json.hpp"

#include <cmath>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {
namespace {

// One conversion's state: how much of its allowance is left, and the function that makes strings
// well-formed, made once in the value's own context. A value that runs out of the allowance is
// refused as a whole rather than cut short, so nothing reaches a command with part of its data
// missing; and the count of values keeps a page from holding the main loop with an array of a
// huge length or with shared references that would spell out an enormous tree.
struct Conversion {
  std::size_t values_left;
  bool exceeded = false;
  GObjectPtr<JSCValue> well_formed;
};

// Each lone surrogate as U+FFFD, as a browser's UTF-8 encoder writes it.
constexpr const char* well_formed_script = R"JS((function (text) {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
                      '\uFFFD');
}))JS";

std::optional<nlohmann::json> utf8_text(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  nlohmann::json result = nlohmann::json::string_t(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return result;
}

// JavaScriptCore writes a string as UTF-8 only as far as its first lone surrogate (text cut
// inside an emoji, say) and drops the rest without a word, so the string is made well-formed
// in its own context first.
std::optional<nlohmann::json> convert_string(JSCValue* value, Conversion& conversion) {
  JSCContext* context = jsc_value_get_context(value);
  if (!conversion.well_formed) {
    conversion.well_formed =
        GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, well_formed_script, -1));
  }
  if (!jsc_value_is_function(conversion.well_formed.get())) return std::nullopt;
  auto whole = GObjectPtr<JSCValue>::adopt(
      jsc_value_function_call(conversion.well_formed.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!jsc_value_is_string(whole.get())) {
    jsc_context_clear_exception(context);
    return std::nullopt;
  }
  return utf8_text(whole.get());
}

std::optional<nlohmann::json> convert_number(JSCValue* value) {
  const double number = jsc_value_to_double(value);
  if (!std::isfinite(number)) return nlohmann::json(nullptr);  // as JSON text writes it
  if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0) {
    return nlohmann::json(static_cast<std::int64_t>(number));
  }
  return nlohmann::json(number);
}

// Takes one value from the allowance; false (and the allowance marked exceeded) when none is
// left.
bool take_one(Conversion& conversion) {
  if (conversion.values_left == 0) {
    conversion.exceeded = true;
    return false;
  }
  --conversion.values_left;
  return true;
}

std::optional<nlohmann::json> convert(JSCValue* value, int depth_left, Conversion& conversion);

std::optional<nlohmann::json> convert_array(JSCValue* value, int depth_left,
                                            Conversion& conversion) {
  auto length_value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, "length"));
  const double length = jsc_value_to_double(length_value.get());
  // Every slot is one value, holes included, so a length beyond the allowance cannot fit.
  if (!(length >= 0) || length > static_cast<double>(conversion.values_left)) {
    conversion.exceeded = true;
    return std::nullopt;
  }
  nlohmann::json array = nlohmann::json::array();
  const auto count = static_cast<guint>(length);
  for (guint index = 0; index < count; ++index) {
    auto item = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, index));
    auto converted = convert(item.get(), depth_left - 1, conversion);
    if (conversion.exceeded) return std::nullopt;
    // As in JSON text, an array slot without a JSON form reads as null.
    array.push_back(converted ? std::move(*converted) : nlohmann::json(nullptr));
  }
  return array;
}

std::optional<nlohmann::json> convert_object(JSCValue* value, int depth_left,
                                             Conversion& conversion) {
  nlohmann::json object = nlohmann::json::object();
  gchar** names = jsc_value_object_enumerate_properties(value);
  bool ok = true;
  for (gchar** name = names; name != nullptr && *name != nullptr; ++name) {
    auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, *name));
    if (jsc_value_is_undefined(member.get()) || jsc_value_is_function(member.get())) {
      // Left out, as JSON text leaves them out, but still counted.
      if (!take_one(conversion)) ok = false;
    } else if (auto converted = convert(member.get(), depth_left - 1, conversion)) {
      object[*name] = std::move(*converted);
    } else {
      ok = false;
    }
    if (!ok) break;
  }
  g_strfreev(names);
  if (!ok) return std::nullopt;
  return object;
}

std::optional<nlohmann::json> convert(JSCValue* value, int depth_left, Conversion& conversion) {
  if (value == nullptr) return std::nullopt;
  if (depth_left < 0) {
    conversion.exceeded = true;
    return std::nullopt;
  }
  if (!take_one(conversion)) return std::nullopt;
  if (jsc_value_is_null(value)) return nlohmann::json(nullptr);
  if (jsc_value_is_string(value)) return convert_string(value, conversion);
  if (jsc_value_is_boolean(value)) return nlohmann::json(jsc_value_to_boolean(value) != FALSE);
  if (jsc_value_is_number(value)) return convert_number(value);
  if (jsc_value_is_function(value) || jsc_value_is_undefined(value)) return std::nullopt;
  if (jsc_value_is_array(value)) return convert_array(value, depth_left, conversion);
  if (jsc_value_is_object(value)) return convert_object(value, depth_left, conversion);
  return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> jsc_to_json(JSCValue* value, int max_depth, std::size_t max_values) {
  Conversion conversion{max_values, false, {}};
  auto converted = convert(value, max_depth, conversion);
  if (conversion.exceeded) return std::nullopt;
  return converted;
}

}  // namespace lumera::gtk
