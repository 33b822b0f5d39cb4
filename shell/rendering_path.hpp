#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumera::shell {

// The web engine's own switch between its two ways of getting pages on screen. Unset or "0", it
// renders pages with GL into GPU buffers; set to anything else, it paints them into shared memory.
inline constexpr const char* kRenderingVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

// What the machine offers for drawing, gathered by the backend before the web engine starts.
// Everything here is cheap to learn: no GL driver is loaded to find it out.
struct RenderingFacts {
  // The rendering variable as the user's environment set it, when it did.
  std::optional<std::string> user_setting;
  // The user's environment tells GL to draw in software (LIBGL_ALWAYS_SOFTWARE).
  bool software_gl_requested = false;
  // The kernel driver behind each GPU render node this user may open; empty when there is none.
  std::vector<std::string> render_node_drivers;
  // Facts about the X server, when the display is an X11 one.
  bool x11 = false;
  std::string x_server_vendor;
  // Whether the X server can share GPU buffers with its clients (the DRI3 or DRI2 extension).
  // An X server without either has no GPU behind it: Xvfb, most VNC and remote-desktop servers.
  bool x_server_shares_gpu_buffers = false;
};

enum class RenderingPath {
  GpuBuffers,    // GL on the GPU: smooth scrolling and animation where a GPU renders
  SharedMemory,  // pages painted on the CPU; no software GL rasteriser in the web process
};

struct RenderingDecision {
  RenderingPath path = RenderingPath::GpuBuffers;
  bool chosen_by_user = false;  // the user's own setting stands; nothing is changed
  std::string reason;           // one sentence for the log
};

// Keeps GPU rendering where a GPU can do it and falls back to painting in shared memory
// where GL would only run in software. A rendering variable the user set always wins.
RenderingDecision choose_rendering_path(const RenderingFacts& facts);

// The log line for a decision, e.g. "rendering: shared memory (no GPU render node)".
std::string describe(const RenderingDecision& decision);

}  // namespace lumera::shell
