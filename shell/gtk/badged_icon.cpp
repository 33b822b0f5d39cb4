/*
 * Draws a count badge onto an RGBA icon through a Cairo image surface. badged_icon copies the
 * straight-alpha pixels into the surface as premultiplied ARGB, draws the badge over them with
 * draw_badge, and reads the result back into a copy of the icon. An empty text, malformed pixel
 * data, or a surface Cairo cannot create returns the icon unchanged.
 */
#include "shell/gtk/badged_icon.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace lumera::gtk {
namespace {

// Deleters that release the surface and the context on every return path.
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// Cairo keeps pixels as premultiplied ARGB in native-endian 32-bit words; the icon is straight
// RGBA bytes. These convert between the two for one pixel.
std::uint32_t to_cairo(const std::uint8_t* rgba) {
  // Premultiplies each colour channel by alpha, with rounding. A channel of 200 at alpha 128 gives
  // (200*128+127)/255 = 100.
  const std::uint32_t alpha = rgba[3];
  const auto premultiply = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
  return (alpha << 24) | (premultiply(rgba[0]) << 16) | (premultiply(rgba[1]) << 8) |
         premultiply(rgba[2]);
}

// Reverses to_cairo. A fully transparent pixel comes back as black with alpha 0, and min keeps
// rounding from passing 255. Continuing the example, 100 at alpha 128 gives (100*255+64)/128 =
// 199, so a round trip can lose one step.
void from_cairo(std::uint32_t argb, std::uint8_t* rgba) {
  const std::uint32_t alpha = argb >> 24;
  const auto unpremultiply = [alpha](std::uint32_t channel) {
    return alpha == 0 ? 0u : std::min(255u, (channel * 255 + alpha / 2) / alpha);
  };
  rgba[0] = static_cast<std::uint8_t>(unpremultiply((argb >> 16) & 0xff));
  rgba[1] = static_cast<std::uint8_t>(unpremultiply((argb >> 8) & 0xff));
  rgba[2] = static_cast<std::uint8_t>(unpremultiply(argb & 0xff));
  rgba[3] = static_cast<std::uint8_t>(alpha);
}

// For a 32-pixel icon, the badge is round(17.92) = 18 high, with a font size of 12.96 and padding
// of 3.6. The badge is at least as wide as it is high, which makes a circle, and at most as wide
// as the icon.
void draw_badge(cairo_t* context, double width, double height, const std::string& text) {
  // The badge takes a little over half the icon's height, so two digits stay readable at the
  // small sizes trays draw icons at.
  const double badge_height = std::round(height * 0.56);
  const double font_size = badge_height * 0.72;
  cairo_select_font_face(context, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(context, font_size);
  cairo_text_extents_t extents;
  cairo_text_extents(context, text.c_str(), &extents);

  const double padding = badge_height * 0.2;
  const double badge_width =
      std::min(width, std::max(badge_height, extents.x_advance + 2 * padding));
  const double left = width - badge_width;
  const double top = height - badge_height;
  const double radius = badge_height / 2;

  cairo_new_path(context);
  // Two half circles joined by close_path form a pill. The left arc runs through the left side and
  // the right arc through the right side. When badge_width equals badge_height, the two arcs make
  // a circle.
  cairo_arc(context, left + radius, top + radius, radius, M_PI / 2, 3 * M_PI / 2);
  cairo_arc(context, left + badge_width - radius, top + radius, radius, -M_PI / 2, M_PI / 2);
  cairo_close_path(context);
  cairo_set_source_rgb(context, 0xe4 / 255.0, 0x1e / 255.0, 0x3f / 255.0);
  cairo_fill(context);

  cairo_set_source_rgb(context, 1, 1, 1);
  // Centres the text by its advance horizontally and by its ink height vertically. The bearings
  // shift the position from the glyph origin to the ink box.
  cairo_move_to(context, left + (badge_width - extents.x_advance) / 2 - extents.x_bearing,
                top + (badge_height - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(context, text.c_str());
}

}  // namespace

shell::IconImage badged_icon(const shell::IconImage& icon, std::string_view text) {
  // The product is computed in size_t, so width times height is not formed in int before it is
  // compared with the buffer size.
  const auto pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
  // The rgba buffer must hold exactly four bytes per pixel. Any other size leaves the icon as it
  // is.
  if (text.empty() || icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != pixels * 4) {
    return icon;
  }
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.width, icon.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return icon;

  const int stride = cairo_image_surface_get_stride(surface.get());
  auto* data = cairo_image_surface_get_data(surface.get());
  // Cairo requires a flush before its pixel data is written directly, and mark_dirty after the
  // writes.
  cairo_surface_flush(surface.get());
  for (int y = 0; y < icon.height; ++y) {
    // Surface rows are addressed by Cairo's stride, which may be larger than width*4, while the
    // icon's rows are packed.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < icon.width; ++x) {
      row[x] = to_cairo(&icon.rgba[(static_cast<std::size_t>(y) * icon.width + x) * 4]);
    }
  }
  cairo_surface_mark_dirty(surface.get());

  {
    // The context is destroyed at the end of this block, so drawing is finished before the pixels
    // are read back.
    ContextPtr context(cairo_create(surface.get()));
    draw_badge(context.get(), icon.width, icon.height, std::string(text));
  }
  cairo_surface_flush(surface.get());

  // Starts from a copy, so the result keeps the icon's size. Only its pixel bytes are overwritten.
  shell::IconImage badged = icon;
  for (int y = 0; y < icon.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < icon.width; ++x) {
      from_cairo(row[x], &badged.rgba[(static_cast<std::size_t>(y) * icon.width + x) * 4]);
    }
  }
  return badged;
}

}  // namespace lumera::gtk
