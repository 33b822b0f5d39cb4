#!/usr/bin/env bash
# Sets up the machine, builds Lumera and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh"
exec "${LUMERA_BUILD_DIR:-$here/build}/lumera" "$@"
