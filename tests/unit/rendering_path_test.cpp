// How the rendering path follows from what the machine offers, and that the user's own
// setting always wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/rendering_path.hpp"

namespace lumera::shell {
namespace {

// The base machine has one render node driver, X11, and an X server that shares GPU buffers, so
// GPU buffers are chosen.
RenderingFacts gpu_desktop() {
  RenderingFacts facts;
  facts.render_node_drivers = {"i915"};
  facts.x11 = true;
  facts.x_server_vendor = "The X.Org Foundation";
  facts.x_server_shares_gpu_buffers = true;
  return facts;
}

// One expectation: the facts in, the path out, whether the user's setting decided it, and the
// exact line describe gives.
struct Case {
  const char* name;
  RenderingFacts facts;
  RenderingPath path;
  bool chosen_by_user;
  const char* log;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  // Copies the base facts and applies one change, so each case differs from the GPU desktop only
  // where it says.
  const auto with = [](auto change) {
    auto facts = gpu_desktop();
    change(facts);
    return facts;
  };
  all.push_back({"GPU desktop on X11", gpu_desktop(), RenderingPath::GpuBuffers, false,
                 "rendering: GPU buffers (a GPU renders)"});
  // Without X11 the X server fields are cleared, and the render node alone still gives GPU
  // buffers.
  all.push_back({"GPU desktop on Wayland", with([](RenderingFacts& f) {
                   f.x11 = false;
                   f.x_server_vendor.clear();
                   f.x_server_shares_gpu_buffers = false;
                 }),
                 RenderingPath::GpuBuffers, false, "rendering: GPU buffers (a GPU renders)"});
  // With no render node at all, shared memory is chosen.
  all.push_back({"no render node", with([](RenderingFacts& f) { f.render_node_drivers.clear(); }),
                 RenderingPath::SharedMemory, false,
                 "rendering: shared memory (no GPU render node)"});
  // A list holding only a virtual node counts as no drawing hardware, while one real driver beside
  // a virtual node restores GPU buffers.
  all.push_back({"only a virtual GEM node",
                 with([](RenderingFacts& f) { f.render_node_drivers = {"vgem"}; }),
                 RenderingPath::SharedMemory, false,
                 "rendering: shared memory (the only render nodes have no drawing hardware)"});
  all.push_back({"a real GPU beside a virtual node", with([](RenderingFacts& f) {
                   f.render_node_drivers = {"vkms", "amdgpu"};
                 }),
                 RenderingPath::GpuBuffers, false, "rendering: GPU buffers (a GPU renders)"});
  // On X11 the server must share GPU buffers as well; its vendor string is quoted in the log line.
  all.push_back({"virtual X server on a machine with a GPU",
                 with([](RenderingFacts& f) { f.x_server_shares_gpu_buffers = false; }),
                 RenderingPath::SharedMemory, false,
                 "rendering: shared memory (the X server (The X.Org Foundation) has no GPU "
                 "behind it)"});
  // A request for software GL outweighs a present GPU.
  all.push_back(
      {"software GL requested", with([](RenderingFacts& f) { f.software_gl_requested = true; }),
       RenderingPath::SharedMemory, false, "rendering: shared memory (software GL is requested)"});
  // The user's setting is the WEBKIT_DISABLE_DMABUF_RENDERER value; "0" keeps GPU buffers even
  // with no render node and a server that shares none, and chosen_by_user is then true.
  all.push_back({"user keeps GPU buffers on a machine without GPU", with([](RenderingFacts& f) {
                   f.render_node_drivers.clear();
                   f.x_server_shares_gpu_buffers = false;
                   f.user_setting = "0";
                 }),
                 RenderingPath::GpuBuffers, true,
                 "rendering: GPU buffers (WEBKIT_DISABLE_DMABUF_RENDERER=0 is set)"});
  // An empty value still counts as set and turns GPU buffers off just as "1" does; the log shows
  // it as NAME=value.
  all.push_back({"user sets it empty on a GPU desktop",
                 with([](RenderingFacts& f) { f.user_setting = ""; }), RenderingPath::SharedMemory,
                 true, "rendering: shared memory (WEBKIT_DISABLE_DMABUF_RENDERER= is set)"});
  all.push_back({"user turns GPU buffers off on a GPU desktop",
                 with([](RenderingFacts& f) { f.user_setting = "1"; }), RenderingPath::SharedMemory,
                 true, "rendering: shared memory (WEBKIT_DISABLE_DMABUF_RENDERER=1 is set)"});
  return all;
}

TEST(RenderingPathTest, FollowsTheMachineAndTheUsersOwnSetting) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto decision = choose_rendering_path(c.facts);
    EXPECT_EQ(decision.path, c.path);
    EXPECT_EQ(decision.chosen_by_user, c.chosen_by_user);
    // describe must give the log text word for word.
    EXPECT_EQ(describe(decision), c.log);
  }
}

}  // namespace
}  // namespace lumera::shell
