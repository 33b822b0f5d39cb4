#include "web/base64_stream.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "web/base64.hpp"

namespace {

using lumera::web::Base64StreamDecoder;

// Feeds `text` cut into the given piece lengths (the last piece takes the rest) and gives the
// decoded bytes, or nothing when the decoder refused the text.
std::optional<std::vector<unsigned char>> decode_in_pieces(std::string_view text,
                                                           const std::vector<std::size_t>& cuts) {
  Base64StreamDecoder decoder;
  std::vector<unsigned char> out;
  const auto sink = [&out](std::span<const unsigned char> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  };
  bool ok = true;
  for (const std::size_t length : cuts) {
    const auto piece = text.substr(0, std::min(length, text.size()));
    text.remove_prefix(piece.size());
    ok = decoder.feed(piece, sink) && ok;
  }
  ok = decoder.feed(text, sink) && ok;
  if (!ok || !decoder.complete()) return std::nullopt;
  return out;
}

// Whatever the cuts, the stream decoder accepts exactly what the whole-text decoder accepts and
// gives the same bytes: padding in the middle, a missing padding character, a stray character
// or an unfinished group at a cut must not slip through.
TEST(Base64Stream, AgreesWithTheWholeTextDecoderWhereverTheTextIsCut) {
  const std::vector<std::string> texts = {
      "",          "Zg==",      "Zm8=",       "Zm9v",         "Zm9vYmFy",      "Zm9vYg==",
      "Zm9vYmE=",  "Zg==Zg==",  "Zm9vYg=",    "Zm9vYg",       "Zm9v\nYmFy",    "Zm9v YmFy",
      "Zm-_YmFy",  "Zh==",      "Zm9=",       "=Zm9",         "Zm9vY===",      "Zm9vYmFyZm9vYmFy",
      "AAAAAAAA=", "AAAAAAA=A", "AAAA AAAA=", "QUJDREVGR0hJ", "QUJDREVGR0hJ=="};
  for (const auto& text : texts) {
    const auto whole = lumera::web::decode_base64(text);
    for (std::size_t first = 0; first <= text.size(); ++first) {
      for (std::size_t second = 0; second <= 5; ++second) {
        SCOPED_TRACE("text \"" + text + "\" cut after " + std::to_string(first) + " and " +
                     std::to_string(second) + " more");
        EXPECT_EQ(decode_in_pieces(text, {first, second}), whole);
      }
    }
    for (std::size_t size = 1; size <= 5; ++size) {
      std::vector<std::size_t> cuts(text.size() / size + 1, size);
      SCOPED_TRACE("text \"" + text + "\" in pieces of " + std::to_string(size));
      EXPECT_EQ(decode_in_pieces(text, cuts), whole);
    }
  }
}

TEST(Base64Stream, StopsWhenTheSinkStopsAndStartsOverAfterAReset) {
  Base64StreamDecoder decoder;
  const auto refuse = [](std::span<const unsigned char>) { return false; };
  EXPECT_FALSE(decoder.feed("Zm9v", refuse));
  EXPECT_FALSE(decoder.feed("Zm9v", [](std::span<const unsigned char>) { return true; }));
  EXPECT_FALSE(decoder.complete());

  decoder.reset();
  std::string out;
  EXPECT_TRUE(decoder.feed("Zm9vY", [&out](std::span<const unsigned char> bytes) {
    out.append(bytes.begin(), bytes.end());
    return true;
  }));
  EXPECT_FALSE(decoder.complete()) << "a group is still open";
  EXPECT_EQ(out, "foo");
}

}  // namespace
