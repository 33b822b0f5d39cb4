// The Base64 decoder against a plain one written from RFC 4648: both accept the same texts and
// give the same bytes, also when decoding into a buffer used before; and the bytes of the input,
// encoded, decode back to themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "web/base64.hpp"

namespace {

using lumera::fuzz::require;

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One character at a time, six bits into an accumulator: slow and obviously right.
std::optional<std::vector<unsigned char>> reference_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  if (padding == 1 && text.back() != '=') return std::nullopt;
  const std::string_view data = text.substr(0, text.size() - padding);
  std::vector<unsigned char> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : data) {
    const std::size_t value = alphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<unsigned char>(bits >> count));
      bits &= (1U << count) - 1;
    }
  }
  // The bits left over in the last character must be zero.
  if (bits != 0) return std::nullopt;
  return out;
}

std::string reference_encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    bits = (bits << 8) | data[i];
    count += 8;
    while (count >= 6) {
      count -= 6;
      out.push_back(alphabet[(bits >> count) & 0x3F]);
    }
  }
  if (count > 0) out.push_back(alphabet[(bits << (6 - count)) & 0x3F]);
  while (out.size() % 4 != 0) out.push_back('=');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace web = lumera::web;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto expected = reference_decode(text);
  const auto decoded = web::decode_base64(text);
  require(decoded == expected, "the decoder agrees with the reference");

  // A buffer that already holds bytes, of a size that depends on the input.
  std::vector<unsigned char> reused(size % 97 + (size > 0 ? data[0] : 0), 0xA5);
  const bool ok = web::decode_base64_into(text, reused);
  require(ok == expected.has_value(), "decoding into a buffer accepts the same texts");
  if (ok) require(reused == *expected, "decoding into a buffer gives the same bytes");

  const std::string encoded = reference_encode(data, size);
  const auto round_trip = web::decode_base64(encoded);
  require(round_trip && round_trip->size() == size &&
              std::equal(round_trip->begin(), round_trip->end(), data),
          "encoded bytes decode to themselves");
  return 0;
}
