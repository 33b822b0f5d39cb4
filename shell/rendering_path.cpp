#include "shell/rendering_path.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace lumera::shell {
namespace {

// Kernel drivers that expose a render node but have no drawing hardware behind it, so GL on
// them always runs in software.
constexpr std::array<std::string_view, 2> kDriversWithoutHardware{"vgem", "vkms"};

bool has_hardware(const std::string& driver) {
  return std::find(kDriversWithoutHardware.begin(), kDriversWithoutHardware.end(), driver) ==
         kDriversWithoutHardware.end();
}

// Read as the engine reads it: only "0" leaves GPU buffers on; any other value, the empty one
// included, turns them off.
RenderingPath path_of_setting(const std::string& value) {
  return value == "0" ? RenderingPath::GpuBuffers : RenderingPath::SharedMemory;
}

RenderingDecision shared_memory(std::string reason) {
  return {RenderingPath::SharedMemory, false, std::move(reason)};
}

}  // namespace

RenderingDecision choose_rendering_path(const RenderingFacts& facts) {
  if (facts.user_setting) {
    return {path_of_setting(*facts.user_setting), true,
            std::string(kRenderingVariable) + "=" + *facts.user_setting + " is set"};
  }
  if (facts.software_gl_requested) return shared_memory("software GL is requested");
  if (std::none_of(facts.render_node_drivers.begin(), facts.render_node_drivers.end(),
                   has_hardware)) {
    return shared_memory(facts.render_node_drivers.empty()
                             ? "no GPU render node"
                             : "the only render nodes have no drawing hardware");
  }
  if (facts.x11 && !facts.x_server_shares_gpu_buffers) {
    return shared_memory("the X server (" +
                         (facts.x_server_vendor.empty() ? "unknown" : facts.x_server_vendor) +
                         ") has no GPU behind it");
  }
  return {RenderingPath::GpuBuffers, false, "a GPU renders"};
}

std::string describe(const RenderingDecision& decision) {
  const char* path = decision.path == RenderingPath::GpuBuffers ? "GPU buffers" : "shared memory";
  return std::string("rendering: ") + path + " (" + decision.reason + ")";
}

}  // namespace lumera::shell
