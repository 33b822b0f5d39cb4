#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/status.hpp"

namespace lumera::gtk {

// The GtkApplication: one instance per session bus, its main loop and its ending.
class ApplicationHost {
 public:
  struct Hooks {
    // In the primary instance, once, before the loop handles anything else.
    std::function<void()> startup;
    // In the primary instance, when the program is launched again.
    std::function<void(const std::vector<std::string>& arguments,
                       const std::filesystem::path& working_directory)>
        launched_again;
    // When the loop is ending.
    std::function<void()> shutdown;
    // SIGTERM, SIGINT or SIGHUP arrived.
    std::function<void()> termination_requested;
  };

  explicit ApplicationHost(Hooks hooks);
  ApplicationHost(const ApplicationHost&) = delete;
  ApplicationHost& operator=(const ApplicationHost&) = delete;

  // Registers `identifier` on the session bus, where a second launch will find it. Without a
  // session bus there is no way to find a running instance, and the program runs on alone.
  shell::Status register_instance(const std::string& identifier);
  // Runs the loop until the application ends, and returns GApplication's status.
  int run(std::vector<std::string> arguments);
  // Asks the loop to end; nothing when it is not running.
  void quit();
  // Keeps the application up while no window exists.
  void hold();
  void release();
  // Drops the application once the loop has ended.
  void reset();

  GtkApplication* get() const { return application_.get(); }

 private:
  bool create(const std::string& identifier, GApplicationFlags flags, GErrorPtr& error);
  void catch_termination_signals();
  int on_command_line(GApplicationCommandLine* command_line);

  Hooks hooks_;
  GObjectPtr<GtkApplication> application_;
  std::vector<SignalConnection> signals_;
  std::vector<guint> signal_sources_;
};

}  // namespace lumera::gtk
