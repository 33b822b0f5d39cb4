#include "resources/default_window_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace {

// The committed raw pixels that the build embeds, found from this file's place in the tree.
std::filesystem::path committed_icon_path() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" /
         "icons" / "32x32.rgba";
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefaultWindowIcon, EmbedsTheCommittedPixelsByteForByte) {
  const auto committed = read_bytes(committed_icon_path());
  ASSERT_EQ(committed.size(), 4096u) << committed_icon_path();

  const auto embedded = lumera::resources::default_window_icon_rgba();
  const auto first_difference = std::mismatch(embedded.begin(), embedded.end(), committed.begin());
  EXPECT_EQ(first_difference.first, embedded.end())
      << "first differing byte at offset " << (first_difference.first - embedded.begin());
}

struct Pixel {
  std::uint8_t red, green, blue, alpha;
};

Pixel pixel_at(std::span<const std::uint8_t, 4096> pixels, int x, int y) {
  const auto offset = 4 * (static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x));
  return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
}

// The drawing is a rounded tile on a transparent margin, so an empty image, or bytes read in the
// wrong channel order, show up as an opaque corner or a transparent centre.
TEST(DefaultWindowIcon, IsAnOpaqueTileWithTransparentCorners) {
  const auto pixels = lumera::resources::default_window_icon_rgba();

  EXPECT_EQ(pixel_at(pixels, 16, 16).alpha, 255) << "centre";
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_EQ(pixel_at(pixels, x, y).alpha, 0) << "corner " << x << "," << y;
  }
}

// Consumers hand these bytes to the platform as straight alpha. In premultiplied data no colour
// channel can exceed its alpha; the tile's light-blue antialiased rim does, faintly covered as it
// is.
TEST(DefaultWindowIcon, ColourIsNotPremultipliedByAlpha) {
  const auto pixels = lumera::resources::default_window_icon_rgba();

  bool found_straight_alpha_edge = false;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const auto pixel = pixel_at(pixels, x, y);
      if (pixel.alpha > 0 && pixel.alpha < 128 && pixel.blue > pixel.alpha) {
        found_straight_alpha_edge = true;
      }
    }
  }
  EXPECT_TRUE(found_straight_alpha_edge);
}

}  // namespace
