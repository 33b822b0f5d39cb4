// The program as the end-to-end tests run it: the same start-up and shell as `lumera`, with its
// folders inside a sandbox, an opener that records instead of launching, and the network
// reached through a local fixture proxy whose certificate is trusted for the fixture hosts only.
//
//   lumera-test-host --sandbox DIR [--proxy URL] [--certificate PEM --trust-host HOST ...]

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
      "...]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lumera::gtk::GtkShellOptions options;
  options.arguments.assign(argv, argv + argc);
  std::filesystem::path sandbox;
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

  auto shell = lumera::gtk::make_gtk_shell(std::move(options));
  return lumera::app::run(*shell);
}
