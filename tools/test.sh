#!/usr/bin/env bash
# Sets up the machine, builds Lumera and runs every test layer through CTest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMERA_BUILD_DIR:-$here/build}"
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
