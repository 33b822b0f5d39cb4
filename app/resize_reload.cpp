#include "app/resize_reload.hpp"

#include "app/main_window_operations.hpp"

namespace lumera::app {

void ResizeReload::attach(shell::Application& app, shell::Window& window) {
  auto state = std::make_shared<State>();
  window.add_event_listener(
      [&app, state](const shell::WindowEvent& event) { on_window_event(app, state, event); });
}

void ResizeReload::on_window_event(shell::Application& app, const std::shared_ptr<State>& state,
                                   const shell::WindowEvent& event) {
  if (event.kind != shell::WindowEventKind::Resized) return;
  const auto [width, height] = event.inner_size;
  if (width < kMinimumDimension || height < kMinimumDimension) return;
  if (state->last_width == 0 && state->last_height == 0) {
    state->last_width = width;
    state->last_height = height;
    return;
  }
  if (width == state->last_width && height == state->last_height) return;

  state->last_width = width;
  state->last_height = height;
  state->last_change_millis = app.now_unix_millis();
  // Every change gets its own waiter; only the one that wakes after the last change reloads.
  app.run_after(kWait, [&app, state] { wake(app, state); });
}

void ResizeReload::wake(shell::Application& app, const std::shared_ptr<State>& state) {
  // Unsigned on purpose: a clock that stepped backwards yields a huge difference and reloads.
  const std::uint64_t since_change = app.now_unix_millis() - state->last_change_millis;
  if (since_change < kStaleAfterMillis) return;
  auto* window = app.find_window(kMainWindowLabel);
  if (window == nullptr) return;
  if (window->is_minimized() == true) return;
  (void)window->evaluate_script(kReloadScript);
}

}  // namespace lumera::app
