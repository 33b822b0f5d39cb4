#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>

namespace lumera::gtk {

// Runs `task` once on the main loop after `delay`. The task is owned by the loop's source and
// freed with it.
inline guint run_on_main_loop_after(std::chrono::milliseconds delay, std::function<void()> task) {
  using Task = std::function<void()>;
  auto owned = std::make_unique<Task>(std::move(task));
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(),
      [](gpointer data) { std::unique_ptr<Task> freed(static_cast<Task*>(data)); });
}

}  // namespace lumera::gtk
