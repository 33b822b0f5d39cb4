#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumera::resources {

// The application's default window icon, also used as the tray icon's image. It is built into
// the program so that the window and the tray never depend on an installed icon theme.
inline constexpr int default_window_icon_width = 32;
inline constexpr int default_window_icon_height = 32;
inline constexpr std::size_t default_window_icon_size_bytes =
    std::size_t{default_window_icon_width} * default_window_icon_height * 4;

// The icon's pixels: rows from top to bottom, each pixel four bytes in R, G, B, A order, with
// colour not premultiplied by alpha. The bytes live for the whole process.
std::span<const std::uint8_t, default_window_icon_size_bytes> default_window_icon_rgba();

}  // namespace lumera::resources
