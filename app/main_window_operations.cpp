/*
 * Shows, focuses or hides the main window, looked up by its label on every call. The results of
 * the individual window calls are discarded, so one failed step never stops the next.
 */
#include "app/main_window_operations.hpp"

namespace lumera::app {

bool reveal_main_window(shell::Application& app) {
  auto* window = app.find_window(kMainWindowLabel);
  if (window == nullptr) return false;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
  return true;
}

void toggle_main_window(shell::Application& app) {
  auto* window = app.find_window(kMainWindowLabel);
  if (window == nullptr) return;
  if (window->is_visible() == true) {
    (void)window->hide();
    return;
  }
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace lumera::app
