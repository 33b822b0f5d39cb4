/*
 * Checks json_string_literal, which turns UTF-8 text into a quoted JSON string literal. The first
 * test pins exact output and the second parses the output back with nlohmann::json.
 */
#include "web/json_literal.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using lumera::web::json_string_literal;

TEST(JsonLiteral, EscapesWhatJsonAndScriptsNeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"a\nb\rc\td\be\ff", R"("a\nb\rc\td\be\ff")"},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"line\xE2\x80\xA8"
       "para\xE2\x80\xA9"
       "end",
       R"("line\u2028para\u2029end")"},
      {"</script><!--", R"("</script><!--")"},
      {"ü 😀 \xE2\x80\xA7", "\"ü 😀 \xE2\x80\xA7\""},
      {"bad\xFF\xC3", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& [text, literal] : cases) {
    EXPECT_EQ(json_string_literal(text), literal) << text;
  }
}

TEST(JsonLiteral, ReadsBackAsTheSameTextInAJsonReader) {
  std::string every_ascii;
  for (int c = 0; c < 128; ++c) every_ascii.push_back(static_cast<char>(c));
  // Invalid bytes are left out, since they come back as U+FFFD and could not round-trip.
  const std::string text = every_ascii + "ü\xE2\x80\xA8\xE2\x80\xA9😀";
  const auto parsed = nlohmann::json::parse(json_string_literal(text));
  ASSERT_TRUE(parsed.is_string());
  EXPECT_EQ(parsed.get<std::string>(), text);
}

}  // namespace
