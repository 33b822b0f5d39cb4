// The program as the end-to-end tests run it: the same start-up and shell as `lumera`, with its
// folders inside a sandbox, an opener that records instead of launching, and the network
// reached through a local fixture proxy whose certificate is trusted for the fixture hosts only.
//
//   lumera-test-host --sandbox DIR [--proxy URL] [--certificate PEM --trust-host HOST ...]
//                    [--main-loop-log FILE]
//
// With --main-loop-log, a timer on the main loop that should fire every 5 ms notes each firing
// that comes more than 10 ms late, as "<unix milliseconds> <lateness in milliseconds>" lines:
// the benchmarks read from it how long the window could not react.

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

int usage() {
  std::fputs(
      "usage: lumera-test-host --sandbox DIR [--proxy URL] [--certificate PEM --trust-host HOST "
      "...] [--main-loop-log FILE]\n",
      stderr);
  return 2;
}

constexpr gint64 kProbeMicros = 5000;
constexpr gint64 kNotedLatenessMicros = 10000;

struct MainLoopProbe {
  std::FILE* log = nullptr;
  gint64 last = 0;
};

void start_main_loop_probe(const std::filesystem::path& path) {
  static MainLoopProbe probe;
  probe.log = std::fopen(path.c_str(), "a");
  if (probe.log == nullptr) return;
  probe.last = g_get_monotonic_time();
  g_timeout_add(
      kProbeMicros / 1000,
      [](gpointer) -> gboolean {
        const gint64 now = g_get_monotonic_time();
        const gint64 late = now - probe.last - kProbeMicros;
        probe.last = now;
        if (late > kNotedLatenessMicros) {
          std::fprintf(probe.log, "%lld %.1f\n", static_cast<long long>(g_get_real_time() / 1000),
                       static_cast<double>(late) / 1000.0);
          std::fflush(probe.log);
        }
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  lumera::gtk::GtkShellOptions options;
  options.arguments.assign(argv, argv + argc);
  std::filesystem::path sandbox;
  std::filesystem::path main_loop_log;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (flag == "--sandbox") {
      sandbox = value;
    } else if (flag == "--proxy") {
      options.proxy_url = value;
    } else if (flag == "--certificate") {
      options.trusted_certificate = value;
    } else if (flag == "--trust-host") {
      options.trusted_certificate_hosts.push_back(value);
    } else if (flag == "--main-loop-log") {
      main_loop_log = value;
    } else {
      return usage();
    }
  }
  if (sandbox.empty()) return usage();
  sandbox = std::filesystem::absolute(sandbox);

  options.config_folder = sandbox / "config";
  options.data_folder = sandbox / "data";
  options.cache_folder = sandbox / "cache";
  options.downloads_folder = sandbox / "downloads";
  options.autostart_folder = sandbox / "autostart";
  const auto opened_log = sandbox / "opened.log";
  options.opener = [opened_log](const std::string& target) {
    std::ofstream log(opened_log, std::ios::app);
    log << target << '\n';
    return static_cast<bool>(log);
  };

  if (!main_loop_log.empty()) start_main_loop_probe(main_loop_log);
  auto shell = lumera::gtk::make_gtk_shell(std::move(options));
  return lumera::app::run(*shell);
}
