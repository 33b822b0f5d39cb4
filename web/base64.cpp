#include "web/base64.hpp"

#include <array>
#include <cstdint>

namespace lumera::web {
namespace {

constexpr std::uint32_t invalid = 0xFF000000;

constexpr int sextet_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Four tables, one per position in a group of four characters, each holding the character's six
// bits already shifted to where they land in the three output bytes (first byte in the low
// eight bits). OR-ing the four entries gives the group's bytes at once, and any character
// outside the alphabet sets bits above the 24th, so one test per run of groups finds it.
struct DecodeTables {
  std::array<std::uint32_t, 256> position[4];
};

constexpr DecodeTables make_tables() {
  DecodeTables tables{};
  for (int c = 0; c < 256; ++c) {
    const int value = sextet_value(static_cast<unsigned char>(c));
    if (value < 0) {
      for (auto& table : tables.position) table[c] = invalid;
      continue;
    }
    const auto v = static_cast<std::uint32_t>(value);
    tables.position[0][c] = v << 2;
    tables.position[1][c] = (v >> 4) | ((v & 0x0F) << 12);
    tables.position[2][c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
    tables.position[3][c] = v << 16;
  }
  return tables;
}

constexpr DecodeTables tables = make_tables();

std::uint32_t decode_group(const unsigned char* in) {
  return tables.position[0][in[0]] | tables.position[1][in[1]] | tables.position[2][in[2]] |
         tables.position[3][in[3]];
}

void store_group(unsigned char* out, std::uint32_t bytes) {
  out[0] = static_cast<unsigned char>(bytes);
  out[1] = static_cast<unsigned char>(bytes >> 8);
  out[2] = static_cast<unsigned char>(bytes >> 16);
}

}  // namespace

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  std::vector<unsigned char> out;
  if (!decode_base64_into(text, out)) return std::nullopt;
  return out;
}

bool decode_base64_into(std::string_view text, std::vector<unsigned char>& out) {
  if (text.size() % 4 != 0) return false;
  if (text.empty()) {
    out.clear();
    return true;
  }

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t groups = text.size() / 4;
  const std::size_t padding = text[text.size() - 1] != '='   ? 0
                              : text[text.size() - 2] != '=' ? 1
                                                             : 2;
  out.resize(groups * 3 - padding);
  unsigned char* write = out.data();

  // Every group but the last holds four alphabet characters.
  std::uint32_t seen = 0;
  std::size_t group = 0;
  for (; group + 4 < groups; group += 4) {
    const std::uint32_t a = decode_group(in);
    const std::uint32_t b = decode_group(in + 4);
    const std::uint32_t c = decode_group(in + 8);
    const std::uint32_t d = decode_group(in + 12);
    seen |= a | b | c | d;
    store_group(write, a);
    store_group(write + 3, b);
    store_group(write + 6, c);
    store_group(write + 9, d);
    in += 16;
    write += 12;
  }
  for (; group + 1 < groups; ++group) {
    const std::uint32_t bytes = decode_group(in);
    seen |= bytes;
    store_group(write, bytes);
    in += 4;
    write += 3;
  }
  if (seen & invalid) return false;

  // The last group may end in padding, and the bits the padding cuts off must be zero.
  if (padding == 0) {
    const std::uint32_t bytes = decode_group(in);
    if (bytes & invalid) return false;
    store_group(write, bytes);
    return true;
  }
  const std::uint32_t first = tables.position[0][in[0]] | tables.position[1][in[1]];
  if (padding == 2) {
    if ((first & invalid) || (first & 0xFF00)) return false;
    write[0] = static_cast<unsigned char>(first);
    return true;
  }
  const std::uint32_t bytes = first | tables.position[2][in[2]];
  if ((bytes & invalid) || (bytes & 0xFF0000)) return false;
  write[0] = static_cast<unsigned char>(bytes);
  write[1] = static_cast<unsigned char>(bytes >> 8);
  return true;
}

}  // namespace lumera::web
