#!/usr/bin/env bash
# Installs everything Lumera needs to build, run and test on Debian 12.
# With --fuzz it also installs clang and its sanitizer and libFuzzer runtimes (tools/fuzz.sh).
# Safe to run again: apt and npm skip what is already present.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

packages=(
  build-essential cmake pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libicu-dev
  libdbusmenu-glib-dev libkeybinder-3.0-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  librsvg2-bin desktop-file-utils appstream
  dpkg-dev lintian file
  chromium
  python3 openssl
  xvfb xauth dbus dbus-x11 libglib2.0-bin xdotool xclip imagemagick x11-utils
  at-spi2-core
)

# Fuzzing needs clang 14 and its runtimes; the normal build and tests do not.
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi

# Node.js and npm may come from another source than Debian; Debian's own only when absent.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # Another install running at the same time holds the package lock: wait for it instead of failing.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi

# Page tests drive Debian's chromium through playwright-core; no browser is downloaded.
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
