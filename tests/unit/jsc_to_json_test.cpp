#include "shell/gtk/jsc_to_json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"

namespace {

using lumera::gtk::GObjectPtr;
using lumera::gtk::jsc_to_json;
using nlohmann::json;

// Page values are made in a JavaScript context of their own: no web view is needed.
class JscToJson : public ::testing::Test {
 protected:
  GObjectPtr<JSCValue> evaluate(const std::string& script) {
    return GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context_.get(), script.c_str(), -1));
  }

  GObjectPtr<JSCContext> context_ = GObjectPtr<JSCContext>::adopt(jsc_context_new());
};

TEST_F(JscToJson, ConvertsAsJsonTextWould) {
  struct Case {
    std::string script;
    std::optional<json> expected;
  };
  const std::vector<Case> cases = {
      {"({a: 'x', b: [1, 2.5, true, null], c: {}})",
       json{{"a", "x"}, {"b", {1, 2.5, true, nullptr}}, {"c", json::object()}}},
      {"[undefined, () => 1, NaN, , -0]", json{nullptr, nullptr, nullptr, nullptr, 0}},
      {"({u: undefined, f() {}, k: 1})", json{{"k", 1}}},
      {"undefined", std::nullopt},
      {"(function () {})", std::nullopt},
      // A lone surrogate (text cut inside an emoji) becomes U+FFFD; the rest of the text stays.
      {"'a\\uD83D b \\uDE00'", json("a\xEF\xBF\xBD b \xEF\xBF\xBD")},
      {"['\\uD800']", json{"\xEF\xBF\xBD"}},
      {"'\\uD83D\\uDE00'", json("\xF0\x9F\x98\x80")},
      {"''", json("")},
      // Member names keep every character, a NUL included, with lone surrogates as in text; a
      // name must not be cut at its NUL and then read another member's value.
      {"({'a\\u0000b': 1, a: 2})", json{{std::string("a\0b", 3), 1}, {"a", 2}}},
      {"({'\\uD800x': 1})", json{{"\xEF\xBF\xBDx", 1}}},
      // Only the value's own members, as JSON text has them.
      {"Object.create({inherited: 1}, {own: {value: 2, enumerable: true}})", json{{"own", 2}}},
  };
  for (const auto& c : cases) {
    const auto value = evaluate(c.script);
    EXPECT_EQ(jsc_to_json(value.get()), c.expected) << c.script;
  }
}

TEST_F(JscToJson, RefusesValuesTooDeepOrTooLargeInsteadOfCuttingThemShort) {
  const auto nested = [](int depth) {
    return "(() => { let v = 0; for (let i = 0; i < " + std::to_string(depth) +
           "; i++) v = [v]; return v; })()";
  };
  EXPECT_TRUE(jsc_to_json(evaluate(nested(8)).get(), 8).has_value());
  EXPECT_EQ(jsc_to_json(evaluate(nested(9)).get(), 8), std::nullopt);
  EXPECT_EQ(jsc_to_json(evaluate("(() => { const o = {}; o.o = [o]; return o; })()").get()),
            std::nullopt);
  EXPECT_EQ(jsc_to_json(evaluate("(() => { const a = [1]; a.push(a); return a; })()").get()),
            std::nullopt);

  // An array and its three items are four values.
  EXPECT_TRUE(jsc_to_json(evaluate("[1, 2, 3]").get(), 64, 4).has_value());
  EXPECT_EQ(jsc_to_json(evaluate("[1, 2, 3]").get(), 64, 3), std::nullopt);
  EXPECT_EQ(jsc_to_json(evaluate("({a: 1, b: undefined})").get(), 64, 2), std::nullopt);
}

TEST_F(JscToJson, RefusesHugeValuesWithoutWalkingThem) {
  // Both would hold the main loop for hours if walked: a length of four billion holes, and
  // forty levels of shared references spelling out a tree of 2^40 values.
  EXPECT_EQ(
      jsc_to_json(evaluate("(() => { const a = []; a.length = 2 ** 32 - 1; return a; })()").get()),
      std::nullopt);
  EXPECT_EQ(jsc_to_json(evaluate("(() => { let v = {}; for (let i = 0; i < 40; i++) v = [v, v]; "
                                 "return v; })()")
                            .get()),
            std::nullopt);
}

}  // namespace
