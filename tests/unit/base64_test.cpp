/*
 * Tests decode_base64 and decode_base64_into against known vectors, round trips through a small
 * encoder of its own, and a list of non-canonical texts that must be refused.
 */
#include "web/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumera::web::decode_base64;

std::vector<unsigned char> bytes_of(std::string_view text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A plain encoder written independently of the decoder, to produce inputs of every length.
std::string encode(const std::vector<unsigned char>& bytes) {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Packs up to three bytes into 24 bits, missing bytes as zero. Example: the single byte 0x66
    // gives 0x660000, whose top sixes are 25 and 32, so "Zg", then two '=' because left is 1.
    const unsigned group =
        (bytes[i] << 16) | ((left > 1 ? bytes[i + 1] : 0) << 8) | (left > 2 ? bytes[i + 2] : 0);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += left > 1 ? alphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? alphabet[group & 63] : '=';
  }
  return out;
}

// "+/+/" covers alphabet values 62 and 63: 111110 111111 111110 111111 regroups into the bytes
// 0xfb 0xff 0xbf.
TEST(Base64, DecodesTheStandardTestVectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [encoded, decoded] : cases) {
    const auto result = decode_base64(encoded);
    ASSERT_TRUE(result.has_value()) << encoded;
    EXPECT_EQ(*result, bytes_of(decoded)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  // Lengths around the decoder's blocks of four groups, with every byte value appearing.
  for (std::size_t length = 0; length <= 100; ++length) {
    std::vector<unsigned char> bytes(length);
    // Each byte is i * 97 + 13 cut to eight bits; the 256-byte vector below is what covers every
    // byte value.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 97 + 13);
    const auto result = decode_base64(encode(bytes));
    ASSERT_TRUE(result.has_value()) << length;
    EXPECT_EQ(*result, bytes) << length;
  }
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(decode_base64(encode(all)), all);
}

TEST(Base64, DecodingIntoAReusedBufferGivesExactlyTheNewBytes) {
  std::vector<unsigned char> buffer;
  // Lengths go down as well as up, so the buffer must shrink: a decoder that appended or kept old
  // bytes fails, for example at 7 after 40.
  for (const std::size_t length : {40u, 7u, 0u, 1u, 64u, 2u}) {
    std::vector<unsigned char> bytes(length);
    // Bytes start at the length itself, so content left from an earlier length differs from the
    // new content.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(length + i);
    ASSERT_TRUE(lumera::web::decode_base64_into(encode(bytes), buffer)) << length;
    EXPECT_EQ(buffer, bytes) << length;
  }
}

TEST(Base64, RefusesAnythingButCanonicalStandardBase64) {
  // Each pair holds a text and the reason printed if it is accepted; the last three put the fault
  // past the first 64 characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zg", "missing padding"},
      {"Zg=", "half padding"},
      {"Zm9", "missing one padding character"},
      {"Zg===", "too much padding"},
      {"====", "padding only"},
      {"Z===", "three padding characters"},
      {"Zg==Zm9v", "padding before the end"},
      {"Zm=v", "padding inside a group"},
      {"Zh==", "non-zero bits left over after one byte"},
      {"Zm9=", "non-zero bits left over after two bytes"},
      {"Zm9v\n", "line break at the end"},
      {"Zm9v\nYmFy", "line break inside"},
      {"Zm9 v", "space"},
      {"Zm9v\t", "tab"},
      {"-_-_", "URL-safe alphabet"},
      {"Zm9v*mFy", "character outside the alphabet"},
      {std::string("Zm\0v", 4), "NUL byte"},
      {"Zm9v\xc3\xa9YmE=", "non-ASCII"},
      {std::string(64, 'A') + "A*AA", "bad character in the last full group"},
      {"A" + std::string(63, 'A') + "=", "length not a multiple of four"},
      {std::string(20, 'A') + "%" + std::string(43, 'A'), "bad character inside a long run"},
  };
  for (const auto& [text, why] : cases) {
    EXPECT_FALSE(decode_base64(text).has_value()) << why;
  }
}

}  // namespace
