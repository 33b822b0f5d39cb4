#include "shell/gtk/jsc_to_json.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {
namespace {

// One conversion's state: how much of its allowance is left, and the helper functions it calls,
// made once in the value's own context. A value that runs out of the allowance is refused as a
// whole rather than cut short, so nothing reaches a command with part of its data missing; and
// the count of values keeps a page from holding the main loop with an array of a huge length or
// with shared references that would spell out an enormous tree.
struct Conversion {
  std::size_t values_left;
  bool exceeded = false;
  GObjectPtr<JSCValue> well_formed;
  GObjectPtr<JSCValue> members;
};

// Each lone surrogate as U+FFFD, as a browser's UTF-8 encoder writes it.
constexpr const char* well_formed_script = R"JS((function (text) {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
                      '\uFFFD');
}))JS";

// An object's own enumerable members, the ones JSON text has, as one list: each name followed
// by its value. The names stay JavaScript strings: read as C strings they would end at their
// first NUL and lose their lone surrogates, and a value looked up under such a cut name would
// be another member's or none.
constexpr const char* members_script = R"JS((function (object) {
  const members = [];
  for (const name of Object.keys(object)) members.push(name, object[name]);
  return members;
}))JS";

// Calls the helper that `script` makes, making it in `value`'s context on first use. Empty
// unless the result is of the kind `expected` accepts; a throwing helper gives undefined, and its
// exception is cleared.
GObjectPtr<JSCValue> call_helper(GObjectPtr<JSCValue>& helper, const char* script, JSCValue* value,
                                 gboolean (*expected)(JSCValue*)) {
  JSCContext* context = jsc_value_get_context(value);
  if (!helper) helper = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, script, -1));
  if (!jsc_value_is_function(helper.get())) return {};
  auto result = GObjectPtr<JSCValue>::adopt(
      jsc_value_function_call(helper.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!expected(result.get())) {
    jsc_context_clear_exception(context);
    return {};
  }
  return result;
}

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

std::optional<std::string> utf8_text(JSCValue* value) {
  const std::unique_ptr<GBytes, GBytesUnref> bytes(jsc_value_to_string_as_bytes(value));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data != nullptr ? data : "", size);
}

// JavaScriptCore writes a string as UTF-8 only as far as its first lone surrogate (text cut
// inside an emoji, say) and drops the rest without a word, so the string is made well-formed
// in its own context first.
std::optional<std::string> well_formed_text(JSCValue* value, Conversion& conversion) {
  auto whole = call_helper(conversion.well_formed, well_formed_script, value, jsc_value_is_string);
  if (!whole) return std::nullopt;
  return utf8_text(whole.get());
}

std::optional<nlohmann::json> convert_string(JSCValue* value, Conversion& conversion) {
  auto text = well_formed_text(value, conversion);
  if (!text) return std::nullopt;
  return nlohmann::json(std::move(*text));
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
  auto members = call_helper(conversion.members, members_script, value, jsc_value_is_array);
  if (!members) return std::nullopt;
  auto length_value =
      GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(members.get(), "length"));
  const auto length = static_cast<guint>(jsc_value_to_double(length_value.get()));
  // Every member is at least one value, so more members than the allowance cannot fit.
  if (length / 2 > conversion.values_left) {
    conversion.exceeded = true;
    return std::nullopt;
  }
  nlohmann::json object = nlohmann::json::object();
  for (guint index = 0; index + 1 < length; index += 2) {
    auto member = GObjectPtr<JSCValue>::adopt(
        jsc_value_object_get_property_at_index(members.get(), index + 1));
    if (jsc_value_is_undefined(member.get()) || jsc_value_is_function(member.get())) {
      // Left out, as JSON text leaves them out, but still counted.
      if (!take_one(conversion)) return std::nullopt;
      continue;
    }
    auto converted = convert(member.get(), depth_left - 1, conversion);
    if (!converted) return std::nullopt;
    auto name =
        GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(members.get(), index));
    auto name_text = well_formed_text(name.get(), conversion);
    if (!name_text) return std::nullopt;
    object[*name_text] = std::move(*converted);
  }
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
  Conversion conversion{max_values, false, {}, {}};
  auto converted = convert(value, max_depth, conversion);
  if (conversion.exceeded) return std::nullopt;
  return converted;
}

}  // namespace lumera::gtk
