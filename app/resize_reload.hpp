#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "shell/application.hpp"
#include "shell/window.hpp"

namespace lumera::app {

// Reloads the page about half a second after the window settles on a new size, so the site
// lays itself out again for the new width. Sizes below 200 pixels (a minimized window) are
// ignored, and the first usable size after creation only becomes the reference.
class ResizeReload {
 public:
  static constexpr std::uint32_t kMinimumDimension = 200;
  static constexpr std::chrono::milliseconds kWait{500};
  static constexpr std::uint64_t kStaleAfterMillis = 490;
  static constexpr std::string_view kReloadScript = "window.location.reload()";

  // Attaches the reload to the main window's events; the state lives as long as the listener.
  static void attach(shell::Application& app, shell::Window& window);

 private:
  struct State {
    std::uint32_t last_width = 0;
    std::uint32_t last_height = 0;
    std::uint64_t last_change_millis = 0;
  };

  static void on_window_event(shell::Application& app, const std::shared_ptr<State>& state,
                              const shell::WindowEvent& event);
  static void wake(shell::Application& app, const std::shared_ptr<State>& state);
};

}  // namespace lumera::app
