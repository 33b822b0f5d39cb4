/*
 * Tests how PageScriptAssembler turns parsed settings and a version into one page script. A
 * four-piece table with tiny texts lets whole outputs be compared exactly: framed rebuilds the
 * fixed wrapper around an early line and a deferred part, and guarded rebuilds the try/catch
 * around each deferred piece. The tests cover settings that are missing, not JSON or of the wrong
 * JSON type, showing that only JSON booleans switch pieces. They then check that the program's
 * embedded pieces land in the expected order and are already compacted.
 */
#include "app/page_script_assembler.hpp"

#include <string>

#include <gtest/gtest.h>

#include "scripts/page_script_texts.hpp"
#include "scripts/script_compaction.hpp"
#include "services/settings_store.hpp"

namespace lumera::app {
namespace {

// Major, minor and patch with an empty pre-release and build, so the version text is a plain
// "0.2.3".
const web::Version kVersion{0, 2, 3, "", ""};

using scripts::Inclusion;
using scripts::Place;

// Short texts in the places and with the rules the program's pieces have.
constexpr scripts::PageScriptPiece kShortPieces[] = {
    {"early", Place::Early, Inclusion::UnlessFalse, "adblock", "EARLY();"},
    {"base", Place::Deferred, Inclusion::Always, "", "BASE();"},
    {"ads", Place::Deferred, Inclusion::UnlessFalse, "adblock", "ADS();"},
    {"amoled", Place::Deferred, Inclusion::OnlyWhenTrue, "amoled_black", "AMOLED();"},
};

// Builds an assembler over kShortPieces; the default-constructed assembler in the placement test
// reads the embedded pieces instead.
PageScriptAssembler short_text_assembler() { return PageScriptAssembler(kShortPieces); }

// The embedded text that the manifest row `name` carries.
std::string embedded(std::string_view name) {
  for (const auto& piece : scripts::page_script_pieces()) {
    if (piece.name == name) return std::string(piece.text);
  }
  // A missing name fails the test but still returns an empty string, so the caller keeps running
  // and reports its own mismatch.
  ADD_FAILURE() << "no embedded piece named " << name;
  return "";
}

std::string guarded(const std::string& piece) {
  // Mirrors the wrapper put around each deferred piece, so an exception in one piece is logged and
  // the pieces after it still run.
  return "try {\n" + piece + "\n} catch(e) { console.error('Lumera Injection Error:', e); }\n";
}

// The whole frame, written out line by line, around an early line and a deferred part.
std::string framed(const std::string& early, const std::string& deferred) {
  // Indentation and blank lines must match byte for byte because the tests compare whole scripts
  // with EXPECT_EQ; the _lumera_injected flag keeps the deferred part from running twice, and it
  // runs at once when the document has already loaded.
  return "\n"
         "                window._LUMERA_VERSION = \"0.2.3\";\n"
         "\n"
         "                " +
         early +
         " // Early Network Block\n"
         "\n"
         "                const injectLumera = () => {\n"
         "                    if (window._lumera_injected) return;\n"
         "                    window._lumera_injected = true;\n"
         "                    \n"
         "                    " +
         deferred +
         "\n"
         "                };\n"
         "                \n"
         "                if (document.readyState === 'loading') {\n"
         "                    document.addEventListener('DOMContentLoaded', injectLumera);\n"
         "                } else {\n"
         "                    injectLumera();\n"
         "                }\n"
         "            ";
}

std::string compose_for(std::string_view settings_text) {
  // The tests expect any text that does not parse to a JSON object to compose the same script as
  // "{}".
  return short_text_assembler().compose(services::parse_settings_text(settings_text), kVersion);
}

TEST(PageScriptAssemblerTest, DefaultsIncludeBlockingAndAdRemovalButNoThemeOrFilters) {
  // With adblock absent the UnlessFalse pieces are in, with amoled_black absent the OnlyWhenTrue
  // piece is out, and with no filter settings an empty filter list follows the table's pieces.
  const std::string expected = framed(
      "EARLY();", guarded("BASE();") + guarded("ADS();") + guarded("window._LUMERA_FILTERS = [];"));
  // No settings file reads as "{}"; text that is not JSON counts as no settings too.
  for (const auto* settings_text : {"{}", "not json", "[true]"}) {
    SCOPED_TRACE(settings_text);
    EXPECT_EQ(compose_for(settings_text), expected);
  }
}

TEST(PageScriptAssemblerTest, AdblockFalseLeavesOutBothBlockingPieces) {
  // The early slot becomes empty text, but the frame and its marker comment stay.
  const std::string expected =
      framed("", guarded("BASE();") + guarded("window._LUMERA_FILTERS = [];"));
  EXPECT_EQ(compose_for(R"({"adblock": false})"), expected);
}

TEST(PageScriptAssemblerTest, OnlyTheJsonBooleanFalseSwitchesAdRemovalOff) {
  const std::string expected = framed(
      "EARLY();", guarded("BASE();") + guarded("ADS();") + guarded("window._LUMERA_FILTERS = [];"));
  // The string "false", the number 0 and null are not the JSON boolean false, so the UnlessFalse
  // pieces stay in for each.
  for (const auto* settings_text : {R"({"adblock": true})", R"({"adblock": "false"})",
                                    R"({"adblock": 0})", R"({"adblock": null})"}) {
    SCOPED_TRACE(settings_text);
    EXPECT_EQ(compose_for(settings_text), expected);
  }
}

TEST(PageScriptAssemblerTest, AmoledThemeOnlyForTheJsonBooleanTrue) {
  const std::string with_theme =
      framed("EARLY();", guarded("BASE();") + guarded("ADS();") + guarded("AMOLED();") +
                             guarded("window._LUMERA_FILTERS = [];"));
  const std::string without_theme = framed(
      "EARLY();", guarded("BASE();") + guarded("ADS();") + guarded("window._LUMERA_FILTERS = [];"));
  EXPECT_EQ(compose_for(R"({"amoled_black": true})"), with_theme);
  // Neither the string "true" nor the number 1 counts; OnlyWhenTrue needs the JSON boolean true.
  EXPECT_EQ(compose_for(R"({"amoled_black": "true"})"), without_theme);
  EXPECT_EQ(compose_for(R"({"amoled_black": 1})"), without_theme);
}

TEST(PageScriptAssemblerTest, FilterKeysFollowTheTableOrderNotTheFileOrder) {
  // The keys come out as groups, pymk, reels, stories, suggested, whatever order the settings text
  // lists them in, each being the setting name without its hide_ prefix.
  const std::string expected = framed(
      "",
      guarded("BASE();") + guarded("AMOLED();") +
          guarded(R"(window._LUMERA_FILTERS = ["groups","pymk","reels","stories","suggested"];)"));
  EXPECT_EQ(compose_for(R"({"hide_suggested": true, "hide_stories": true, "hide_reels": true,
                            "hide_pymk": true, "hide_groups": true, "adblock": false,
                            "amoled_black": true})"),
            expected);
}

TEST(PageScriptAssemblerTest, OnlyTrueFilterSettingsBecomeKeys) {
  const std::string expected =
      framed("EARLY();", guarded("BASE();") + guarded("ADS();") +
                             guarded(R"(window._LUMERA_FILTERS = ["pymk","suggested"];)"));
  // Only hide_suggested and hide_pymk are JSON true; the string, the false and the 1 add nothing,
  // leaving ["pymk","suggested"].
  EXPECT_EQ(compose_for(R"({"hide_suggested": true, "hide_stories": "true", "hide_reels": false,
                            "hide_pymk": true, "hide_groups": 1})"),
            expected);
}

TEST(PageScriptAssemblerTest, VersionTextCarriesPreReleaseAndBuild) {
  const std::string script =
      short_text_assembler().compose(nlohmann::json::object(), web::Version{1, 10, 0, "rc.1", "7"});
  // rfind from position 0 can only match at the very start, so this asserts the script begins with
  // the version line, written as major.minor.patch, then -pre-release and +build.
  EXPECT_EQ(script.rfind("\n                window._LUMERA_VERSION = \"1.10.0-rc.1+7\";\n\n", 0),
            0u);
}

TEST(PageScriptAssemblerTest, EmbeddedTextsSitWhereTheSettingsPutThem) {
  // Default-constructed, this assembler uses the embedded pieces from page_script_pieces.
  const PageScriptAssembler assembler;
  // adblock and enable_download_content stay at their defaults, so with amoled_black true the ad
  // removal, media downloader and theme pieces are all included.
  const auto all_on = services::parse_settings_text(R"({"amoled_black": true})");
  const std::string script = assembler.compose(all_on, kVersion);

  // The early piece sits unguarded on its own line, ahead of the deferred function.
  const std::string early = "\n                " + embedded("features/request_blocking.js") +
                            " // Early Network Block\n\n";
  EXPECT_NE(script.find(early), std::string::npos);

  const auto base_at = script.find(guarded(embedded("base script")));
  const auto ads_at = script.find(guarded(embedded("features/ad_removal.js")));
  const auto downloader_at = script.find(guarded(embedded("features/media_downloader.js")));
  const auto amoled_at = script.find(guarded(embedded("features/amoled_theme.js")));
  const auto filters_at = script.find(guarded("window._LUMERA_FILTERS = [];"));
  ASSERT_NE(base_at, std::string::npos);
  ASSERT_NE(ads_at, std::string::npos);
  ASSERT_NE(downloader_at, std::string::npos);
  ASSERT_NE(amoled_at, std::string::npos);
  ASSERT_NE(filters_at, std::string::npos);
  // Comparing positions checks the deferred order: base, ad removal, media downloader, theme, then
  // the filter list.
  EXPECT_LT(early.size(), base_at);
  EXPECT_LT(base_at, ads_at);
  EXPECT_LT(ads_at, downloader_at);
  EXPECT_LT(downloader_at, amoled_at);
  EXPECT_LT(amoled_at, filters_at);

  const std::string ads_off =
      assembler.compose(services::parse_settings_text(R"({"adblock": false})"), kVersion);
  EXPECT_EQ(ads_off.find(embedded("features/ad_removal.js")), std::string::npos);
  EXPECT_EQ(ads_off.find(embedded("features/request_blocking.js")), std::string::npos);
  // The theme is absent only because amoled_black is unset in this settings text.
  EXPECT_EQ(ads_off.find(embedded("features/amoled_theme.js")), std::string::npos);
  // With the early piece left out, its indentation runs straight into the marker comment.
  EXPECT_NE(ads_off.find("\n                 // Early Network Block\n"), std::string::npos);

  const std::string downloads_off = assembler.compose(
      services::parse_settings_text(R"({"enable_download_content": false})"), kVersion);
  // Turning downloads off removes only the downloader; ad removal, governed by adblock, stays.
  EXPECT_EQ(downloads_off.find(embedded("features/media_downloader.js")), std::string::npos);
  EXPECT_NE(downloads_off.find(embedded("features/ad_removal.js")), std::string::npos);
}

TEST(PageScriptAssemblerTest, EmbeddedTextsAreCompactedFilesWithoutTrailingLineBreaks) {
  // An empty manifest would let the loop below pass without checking anything.
  ASSERT_FALSE(scripts::page_script_pieces().empty());
  for (const auto& piece : scripts::page_script_pieces()) {
    SCOPED_TRACE(piece.name);
    ASSERT_FALSE(piece.text.empty());
    // The frame adds its own line breaks, and the expected texts in the placement test assume a
    // piece ends without one.
    EXPECT_NE(piece.text.back(), '\n');
    EXPECT_EQ(piece.text.find('\0'), std::string_view::npos);
    // Comments and the white space the script does not need are left out of the program, so
    // compacting an embedded text once more changes nothing.
    const auto compacted_again = scripts::compact_script(piece.text);
    ASSERT_FALSE(compacted_again.error) << compacted_again.error->message;
    EXPECT_EQ(compacted_again.text, piece.text);
  }
  const std::string base = embedded("base script");
  EXPECT_NE(base.find("window.isDesktopMode"), std::string::npos);
  EXPECT_NE(base.find("Meta AI"), std::string::npos);
}

}  // namespace
}  // namespace lumera::app
