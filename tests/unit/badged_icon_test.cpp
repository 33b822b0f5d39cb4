#include "shell/gtk/badged_icon.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace lumera::gtk {
namespace {

constexpr int kSize = 32;

// A plain, opaque blue square: the badge's red and white stand out against it.
shell::IconImage blue_square() {
  shell::IconImage icon{kSize, kSize, {}};
  for (int i = 0; i < kSize * kSize; ++i)
    icon.rgba.insert(icon.rgba.end(), {0x20, 0x40, 0xc0, 0xff});
  return icon;
}

// How many pixels of the square [x0, x1) x [y0, y1) differ from the original icon.
int changed_pixels(const shell::IconImage& before, const shell::IconImage& after, int x0, int y0,
                   int x1, int y1) {
  int changed = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto at = (static_cast<std::size_t>(y) * kSize + x) * 4;
      for (int channel = 0; channel < 4; ++channel) {
        if (before.rgba[at + channel] != after.rgba[at + channel]) {
          ++changed;
          break;
        }
      }
    }
  }
  return changed;
}

TEST(BadgedIconTest, DrawsTheBadgeInTheLowerRightCornerOnly) {
  const auto icon = blue_square();
  const auto badged = badged_icon(icon, "3");
  ASSERT_EQ(badged.width, kSize);
  ASSERT_EQ(badged.height, kSize);
  ASSERT_EQ(badged.rgba.size(), icon.rgba.size());
  EXPECT_EQ(changed_pixels(icon, badged, 0, 0, kSize / 2, kSize / 2), 0) << "upper left corner";
  EXPECT_GT(changed_pixels(icon, badged, kSize / 2, kSize / 2, kSize, kSize), kSize * kSize / 8)
      << "lower right corner";
  // The badge's middle is red or the text's white, never the icon's blue.
  const auto middle = (static_cast<std::size_t>(kSize - 5) * kSize + (kSize - 5)) * 4;
  EXPECT_GT(badged.rgba[middle], 0xc0);
}

TEST(BadgedIconTest, LongerTextsGetAWiderBadgeAndNoTextNoBadge) {
  const auto icon = blue_square();
  const int one_digit = changed_pixels(icon, badged_icon(icon, "3"), 0, 0, kSize, kSize);
  const int more = changed_pixels(icon, badged_icon(icon, "99+"), 0, 0, kSize, kSize);
  EXPECT_GT(more, one_digit);
  EXPECT_EQ(badged_icon(icon, "").rgba, icon.rgba);
}

TEST(BadgedIconTest, LeavesAnIconWhosePixelsDoNotMatchItsSizeAlone) {
  shell::IconImage broken{kSize, kSize, std::vector<std::uint8_t>(10, 0)};
  EXPECT_EQ(badged_icon(broken, "3").rgba, broken.rgba);
}

}  // namespace
}  // namespace lumera::gtk
