#pragma once

#include <filesystem>
#include <memory>

#include "shell/log_file.hpp"

namespace lumera::gtk {

// Routes every GLib, GTK and WebKit log record, the shell's own included, to standard output and
// to the log file. Installed once per process; later calls change nothing.
void install_log_writer(std::shared_ptr<shell::LogFile> file);

}  // namespace lumera::gtk
