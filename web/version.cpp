/*
 * Joins the three numbers with dots, adding the "-" and "+" parts only when non-empty.
 */
#include "web/version.hpp"

namespace lumera::web {

std::string Version::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace lumera::web
