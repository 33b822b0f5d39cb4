#pragma once

#include <functional>

namespace lumera::gtk {

// Runs `work` on one of GLib's worker threads, then `done` on the main loop; `done` runs only
// after `work` has returned.
void run_in_background(std::function<void()> work, std::function<void()> done);

}  // namespace lumera::gtk
