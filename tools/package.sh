#!/usr/bin/env bash
# Builds the Debian package of Lumera into build/ (or $LUMERA_BUILD_DIR): lumera_<version>_<arch>.deb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMERA_BUILD_DIR:-$here/build}"
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh"
cmake --build "$build" --target package
