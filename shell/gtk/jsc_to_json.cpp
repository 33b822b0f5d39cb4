#include "shell/gtk/jsc_to_json.hpp"

#include <cmath>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {
namespace {

std::optional<nlohmann::json> convert_string(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  nlohmann::json result = nlohmann::json::string_t(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return result;
}

std::optional<nlohmann::json> convert_number(JSCValue* value) {
  const double number = jsc_value_to_double(value);
  if (!std::isfinite(number)) return nlohmann::json(nullptr);  // as JSON text writes it
  if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0) {
    return nlohmann::json(static_cast<std::int64_t>(number));
  }
  return nlohmann::json(number);
}

}  // namespace

std::optional<nlohmann::json> jsc_to_json(JSCValue* value, int max_depth) {
  if (value == nullptr || max_depth < 0) return std::nullopt;
  if (jsc_value_is_null(value)) return nlohmann::json(nullptr);
  if (jsc_value_is_string(value)) return convert_string(value);
  if (jsc_value_is_boolean(value)) return nlohmann::json(jsc_value_to_boolean(value) != FALSE);
  if (jsc_value_is_number(value)) return convert_number(value);
  if (jsc_value_is_function(value) || jsc_value_is_undefined(value)) return std::nullopt;

  if (jsc_value_is_array(value)) {
    auto length_value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, "length"));
    const auto length = static_cast<guint>(jsc_value_to_int32(length_value.get()));
    nlohmann::json array = nlohmann::json::array();
    for (guint index = 0; index < length; ++index) {
      auto item = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, index));
      auto converted = jsc_to_json(item.get(), max_depth - 1);
      // As in JSON text, an array slot without a JSON form reads as null.
      array.push_back(converted ? std::move(*converted) : nlohmann::json(nullptr));
    }
    return array;
  }

  if (jsc_value_is_object(value)) {
    nlohmann::json object = nlohmann::json::object();
    gchar** names = jsc_value_object_enumerate_properties(value);
    bool ok = true;
    for (gchar** name = names; ok && name != nullptr && *name != nullptr; ++name) {
      auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, *name));
      if (jsc_value_is_undefined(member.get()) || jsc_value_is_function(member.get())) continue;
      auto converted = jsc_to_json(member.get(), max_depth - 1);
      if (!converted) {
        ok = false;
        break;
      }
      object[*name] = std::move(*converted);
    }
    g_strfreev(names);
    if (!ok) return std::nullopt;
    return object;
  }
  return std::nullopt;
}

}  // namespace lumera::gtk
