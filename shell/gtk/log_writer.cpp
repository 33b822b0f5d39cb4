/*
 * Formats each GLib structured log record as one line, "[time][LEVEL][domain] message", prints it
 * to standard output and appends it to the shared log file. install_log_writer makes write_record
 * the process's writer only once. It keeps the file in a static, so the pointer GLib holds stays
 * valid.
 */
#include "shell/gtk/log_writer.hpp"

#include <glib.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace lumera::gtk {
namespace {

const char* level_name(GLogLevelFlags level) {
  // Checked from most to least severe, so a record carrying several flags gets its highest level;
  // anything unmatched is DEBUG.
  if (level & G_LOG_LEVEL_ERROR) return "ERROR";
  if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
  if (level & G_LOG_LEVEL_WARNING) return "WARNING";
  if (level & G_LOG_LEVEL_MESSAGE) return "MESSAGE";
  if (level & G_LOG_LEVEL_INFO) return "INFO";
  return "DEBUG";
}

GLogWriterOutput write_record(GLogLevelFlags level, const GLogField* fields, gsize count,
                              gpointer data) {
  // Debug records are many and only wanted when asked for, as GLib's own writer does.
  if ((level & G_LOG_LEVEL_DEBUG) && g_log_writer_default_would_drop(level, nullptr)) {
    return G_LOG_WRITER_HANDLED;
  }
  const char* domain = "";
  std::string message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    const auto* value = static_cast<const char*>(fields[i].value);
    if (value == nullptr) continue;
    if (key == "GLIB_DOMAIN") domain = value;
    // A negative length marks a NUL-terminated value; otherwise the given byte count is copied, so
    // a message with embedded NULs stays whole.
    if (key == "MESSAGE") {
      message = fields[i].length < 0
                    ? std::string(value)
                    : std::string(value, static_cast<std::size_t>(fields[i].length));
    }
  }
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r, since a GLib writer may be called from any thread.
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

  const std::string line = std::string("[") + stamp + "][" + level_name(level) + "][" +
                           (domain[0] != '\0' ? domain : "lumera") + "] " + message;
  std::fprintf(stdout, "%s\n", line.c_str());
  // Flushed at once, so each line appears even when output is piped and the process ends abruptly.
  std::fflush(stdout);
  static_cast<shell::LogFile*>(data)->append_line(line);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void install_log_writer(std::shared_ptr<shell::LogFile> file) {
  // A second call returns before touching `kept`, so the first file stays in use and the new one
  // is dropped.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The writer lives for the rest of the process, as GLib requires.
  static std::shared_ptr<shell::LogFile> kept;
  kept = std::move(file);
  g_log_set_writer_func(write_record, kept.get(), nullptr);
}

}  // namespace lumera::gtk
