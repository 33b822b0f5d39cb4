/*
 * Builds the program version from the build's major, minor and patch macros, leaving both trailing
 * string fields empty.
 */
#include "app/product_identity.hpp"

namespace lumera::app {

web::Version application_version() {
  return web::Version{LUMERA_VERSION_MAJOR, LUMERA_VERSION_MINOR, LUMERA_VERSION_PATCH, "", ""};
}

}  // namespace lumera::app
