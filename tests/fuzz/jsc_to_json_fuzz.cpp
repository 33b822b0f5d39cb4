// Page values to JSON: values built in a JavaScript context without a web view, from a recipe
// that the input spells (scalars of every kind, strings with lone surrogates, arrays with holes
// and huge lengths, objects, shared and cyclic references, deep nesting, functions, undefined),
// converted and compared with JSON.stringify of the same value. A value converts exactly when
// JSON.stringify can write it, it is nested at most as deep as allowed and it is small enough;
// strings and member names come out as UTF-8 with lone surrogates as U+FFFD, names keep their
// NULs. Exotic objects (dates, maps, boxed primitives, symbols) need only convert without fault.

#include <jsc/jsc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/jsc_to_json.hpp"
#include "web/utf8.hpp"

namespace {

using lumera::fuzz::require;
using lumera::gtk::GObjectPtr;

// Limits passed to jsc_to_json. max_values is also written into the recipe script, so the script's
// size check uses the same bound.
constexpr int max_depth = 64;
constexpr std::size_t max_values = 4096;

// Builds the value, and measures it the way the conversion counts: one for every value it
// reaches, holes and skipped members included; Infinity when the value holds a cycle. The
// reference text is JSON.stringify with lone surrogates in strings and names made whole.
constexpr const char* recipe_script = R"JS(
(function (bytes) {
  let i = 0;
  const next = () => (i < bytes.length ? bytes[i++] : 0);
  const stack = [];
  const pop = () => (stack.length ? stack.pop() : null);
  let exotic = false;
  let nested = 0;
  const specials = [
    () => new Date(0), () => new Map([[1, 2]]), () => new Set([1]), () => /re/g,
    () => new Uint8Array([1, 2, 3]), () => new ArrayBuffer(4), () => new Number(3),
    () => new String('s'), () => new Boolean(false), () => Symbol('s'), () => 10n,
    () => new Error('e'), () => Object.create({ inherited: 1 }),
    () => ({ get g() { return 1; } }), () => ({ toJSON() { return 5; } }),
    () => Object.defineProperty({}, 'hidden', { value: 1, enumerable: false }),
  ];
  while (i < bytes.length) {
    switch (next() % 16) {
      case 0: stack.push(null); break;
      case 1: stack.push((next() & 1) === 1); break;
      case 2: {
        const view = new DataView(new ArrayBuffer(8));
        for (let k = 0; k < 8; k++) view.setUint8(k, next());
        stack.push(view.getFloat64(0));
        break;
      }
      case 3: stack.push((next() << 24) >> 24); break;
      case 4: {
        const units = [];
        for (let n = next() % 12; n > 0; n--) units.push((next() << 8) | next());
        stack.push(String.fromCharCode(...units));
        break;
      }
      case 5: {
        let text = '';
        for (let n = next() % 12; n > 0; n--) text += String.fromCharCode(next());
        stack.push(text);
        break;
      }
      case 6: stack.push(undefined); break;
      case 7: stack.push(function () {}); break;
      case 8: {
        const n = Math.min(next() % 8, stack.length);
        stack.push(stack.splice(stack.length - n, n));
        break;
      }
      case 9: {
        const object = {};
        for (let n = Math.min(next() % 8, Math.floor(stack.length / 2)); n > 0; n--) {
          const value = pop();
          // A name is spelled from a primitive only: spelling an array joins every slot, and an
          // array of a huge length would hold the recipe for minutes.
          const name = pop();
          const spelled = name === null || (typeof name !== 'object' && typeof name !== 'function');
          Object.defineProperty(object, spelled ? String(name) : 'member' + n,
            { value, enumerable: true, writable: true, configurable: true });
        }
        stack.push(object);
        break;
      }
      case 10: {
        const depth = next() % 4;
        const target = stack[stack.length - 1];
        const value = stack[Math.max(0, stack.length - 1 - depth)];
        // An array already of the longest length takes no more items.
        if (Array.isArray(target)) {
          if (target.length < 2 ** 32 - 1) target.push(value);
        } else if (typeof target === 'object' && target !== null) {
          target['link' + depth] = value;
        }
        break;
      }
      case 11: if (stack.length) stack.push(stack[stack.length - 1]); break;
      case 12: {
        let value = pop();
        // Deep enough to pass the allowed depth, shallow enough for JSON.stringify's stack.
        for (let n = Math.min(next(), 2000 - nested); n > 0; n--, nested++) value = [value];
        stack.push(value);
        break;
      }
      case 13: {
        const array = [];
        array.length = ((next() << 24) | (next() << 16) | (next() << 8) | next()) >>> 0;
        stack.push(array);
        break;
      }
      case 14: exotic = true; stack.push(specials[next() % specials.length]()); break;
      case 15: {
        const array = stack[stack.length - 1];
        if (Array.isArray(array) && array.length > 0) delete array[next() % array.length];
        break;
      }
    }
  }
  const value = stack.length ? stack[stack.length - 1] : null;

  const whole = (text) => text.replace(
    /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
  const sizes = new Map();
  const onPath = new Set();
  const measure = (v) => {
    if (typeof v !== 'object' || v === null) return 1;
    if (onPath.has(v)) return Infinity;
    if (sizes.has(v)) return sizes.get(v);
    onPath.add(v);
    let size = 1;
    if (Array.isArray(v)) {
      const present = Object.keys(v);
      size += v.length - present.length;
      for (const key of present) size += measure(v[key]);
    } else {
      for (const key of Object.keys(v)) size += measure(v[key]);
    }
    onPath.delete(v);
    sizes.set(v, size);
    return size;
  };
  const size = measure(value);

  let reference = null;
  if (!exotic && size <= MAX_VALUES) {
    reference = JSON.stringify(value, (key, v) => {
      if (typeof v === 'string') return whole(v);
      if (typeof v !== 'object' || v === null || Array.isArray(v)) return v;
      // Two names can be one once made whole; the later member wins, as in the conversion.
      // Members that JSON text leaves out must not win over an earlier one of the same name.
      const copy = {};
      for (const name of Object.keys(v)) {
        if (v[name] !== undefined && typeof v[name] !== 'function') copy[whole(name)] = v[name];
      }
      return copy;
    });
  }
  return { value, exotic, size, reference };
})
)JS";

// The JavaScript context and the recipe function, made once and reused by every input.
struct Context {
  GObjectPtr<JSCContext> context;
  GObjectPtr<JSCValue> build;
};

Context& shared_context() {
  static Context shared = [] {
    Context made{GObjectPtr<JSCContext>::adopt(jsc_context_new()), {}};
    std::string script(recipe_script);
    // The placeholder "MAX_VALUES" is 10 characters long and is replaced by the limit's digits, so
    // the check reads "size <= 4096".
    script.replace(script.find("MAX_VALUES"), 10, std::to_string(max_values));
    made.build =
        GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(made.context.get(), script.c_str(), -1));
    // Evaluating the script yields the recipe function itself. A script that fails yields no
    // function, which stops the run before any input.
    require(jsc_value_is_function(made.build.get()), "the recipe script compiles");
    return made;
  }();
  return shared;
}

// Checks every string and every member name at any depth. Numbers, booleans and null pass.
bool all_text_is_utf8(const nlohmann::json& value) {
  if (value.is_string()) return lumera::web::is_valid_utf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    for (const auto& item : value) {
      if (!all_text_is_utf8(item)) return false;
    }
  }
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (!lumera::web::is_valid_utf8(name) || !all_text_is_utf8(item)) return false;
    }
  }
  return true;
}

// Equal as JSON values: numbers by value, whether written as integers or not.
bool same_json(const nlohmann::json& a, const nlohmann::json& b) {
  // Numbers compare as doubles, so 2 and 2.0 are equal whether they are written as integer or
  // float. Other types must match exactly.
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!same_json(a[k], b[k])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // With equal sizes, finding every name of a in b with an equal value makes the objects equal.
    for (const auto& [name, item] : a.items()) {
      const auto other = b.find(name);
      if (other == b.end() || !same_json(item, *other)) return false;
    }
    return true;
  }
  return a == b;
}

// How deep the conversion has to go: the top value is at depth zero.
int depth_of(const nlohmann::json& value) {
  // For example, 5 has depth 0, [5] has depth 1, and [[5]] and {"a":[5]} have depth 2. An empty
  // array or object adds no depth of its own.
  int deepest = 0;
  if (value.is_array() || value.is_object()) {
    for (const auto& item : value) deepest = std::max(deepest, 1 + depth_of(item));
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Context& shared = shared_context();
  JSCContext* context = shared.context.get();

  // The bytes are copied into a Uint8Array that the recipe reads through next(). For size 0
  // nothing is copied, and the recipe yields null.
  auto bytes =
      GObjectPtr<JSCValue>::adopt(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
  if (size > 0) {
    gsize length = 0;
    auto* storage =
        static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(bytes.get(), &length));
    std::copy(data, data + size, storage);
  }
  // Returns the recipe's object with value, exotic, size and reference.
  auto built = GObjectPtr<JSCValue>::adopt(
      jsc_value_function_call(shared.build.get(), JSC_TYPE_VALUE, bytes.get(), G_TYPE_NONE));
  // An exception here means the recipe failed, not the conversion. Its report is printed before
  // stopping.
  if (JSCException* exception = jsc_context_get_exception(context)) {
    const lumera::gtk::GCharPtr report(jsc_exception_report(exception));
    std::fprintf(stderr, "%s\n", report.get());
    require(false, "the recipe runs");
  }

  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(built.get(), "value"));
  auto exotic = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(built.get(), "exotic"));
  auto measured = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(built.get(), "size"));
  auto reference =
      GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(built.get(), "reference"));

  const auto converted = lumera::gtk::jsc_to_json(value.get(), max_depth, max_values);
  // Any exception left by the conversion is cleared, so the check after the next recipe call sees
  // only that call's exception.
  jsc_context_clear_exception(context);
  // Every converted result must be UTF-8, exotic ones included. Exotic values need nothing more.
  if (converted) require(all_text_is_utf8(*converted), "converted text is UTF-8");
  if (jsc_value_to_boolean(exotic.get())) return 0;

  const double values = jsc_value_to_double(measured.get());
  // A cyclic value measures Infinity, which exceeds any limit, so cycles must be refused too.
  if (values > static_cast<double>(max_values)) {
    require(!converted, "a value larger than allowed is refused");
    return 0;
  }
  std::optional<nlohmann::json> expected;
  // Exotic and oversized values have already returned here. A null reference therefore means
  // JSON.stringify gave undefined, as for a lone function or undefined, and expected stays empty.
  if (jsc_value_is_string(reference.get())) {
    const lumera::gtk::GCharPtr text(jsc_value_to_string(reference.get()));
    expected = nlohmann::json::parse(text.get());
  }
  // For example, 65 arrays nested around a scalar give depth 65, above max_depth 64, so that value
  // must be refused.
  if (!expected || depth_of(*expected) > max_depth) {
    require(!converted, "a value JSON.stringify cannot write, or nested too deep, is refused");
    return 0;
  }
  require(converted.has_value(), "a value JSON.stringify can write converts");
  // On a mismatch both sides are printed with non-ASCII escaped and invalid UTF-8 replaced, then
  // the run stops.
  if (!same_json(*converted, *expected)) {
    const auto replace = nlohmann::json::error_handler_t::replace;
    std::fprintf(stderr, "converted %s\nexpected  %s\n",
                 converted->dump(-1, ' ', true, replace).c_str(),
                 expected->dump(-1, ' ', true, replace).c_str());
    require(false, "the conversion agrees with JSON.stringify");
  }
  return 0;
}
