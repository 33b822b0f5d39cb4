/*
 * Gathers what this machine offers for putting web pages on screen and hands those facts to the
 * shared choice of rendering path. The facts are the user's own setting, a request for software
 * GL, the GPU render nodes this user may open with their drivers, and on X11 the server's vendor
 * and whether it shares GPU buffers. It writes the engine's variable itself only when that choice
 * is shared memory.
 */
#include "shell/gtk/rendering_setup.hpp"

#include <gdk/gdk.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "shell/rendering_path.hpp"
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace lumera::gtk {
namespace {

namespace fs = std::filesystem;

// Null, empty, "0" and "false" are false; any other text, such as "1" or "yes", is true.
bool is_true_setting(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  return !text.empty() && text != "0" && text != "false";
}

// Every GPU render node this user may open, by the kernel driver behind it.
std::vector<std::string> render_node_drivers() {
  std::vector<std::string> drivers;
  std::error_code error;
  // With no /dev/dri the error code is set and the loop runs zero times, giving an empty list.
  for (const auto& entry : fs::directory_iterator("/dev/dri", error)) {
    const auto name = entry.path().filename().string();
    if (!name.starts_with("renderD")) continue;
    if (::access(entry.path().c_str(), R_OK | W_OK) != 0) continue;
    std::error_code link_error;
    const auto driver =
        fs::read_symlink(fs::path("/sys/class/drm") / name / "device" / "driver", link_error);
    // A node whose driver link cannot be read still counts, as "unknown"; otherwise the link's
    // last part names the driver.
    drivers.push_back(link_error ? std::string("unknown") : driver.filename().string());
  }
  return drivers;
}

void add_x_server_facts(shell::RenderingFacts& facts) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  // On any display other than X11 the facts keep their defaults.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x_display = GDK_DISPLAY_XDISPLAY(display);
  facts.x11 = true;
  if (const char* vendor = XServerVendor(x_display)) facts.x_server_vendor = vendor;
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  facts.x_server_shares_gpu_buffers =
      XQueryExtension(x_display, "DRI3", &opcode, &first_event, &first_error) ||
      XQueryExtension(x_display, "DRI2", &opcode, &first_event, &first_error);
#else
  (void)facts;
#endif
}

}  // namespace

std::string settle_rendering_path() {
  shell::RenderingFacts facts;
  if (const char* set = g_getenv(shell::kRenderingVariable)) facts.user_setting = set;
  facts.software_gl_requested = is_true_setting(g_getenv("LIBGL_ALWAYS_SOFTWARE"));
  facts.render_node_drivers = render_node_drivers();
  add_x_server_facts(facts);

  const auto decision = shell::choose_rendering_path(facts);
  // A path the user chose is never written back, so the environment stays as it was given.
  if (!decision.chosen_by_user && decision.path == shell::RenderingPath::SharedMemory) {
    g_setenv(shell::kRenderingVariable, "1", TRUE);
  }
  return shell::describe(decision);
}

}  // namespace lumera::gtk
