#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ (or $LUMERA_FUZZ_BUILD_DIR), then fuzzes each
# named target (all when none is named) for SECONDS seconds, one after another, at the lowest
# priority:
#   bash tools/fuzz.sh [SECONDS] [TARGET...]      e.g.  bash tools/fuzz.sh 600 url base64
# SECONDS 0 only builds. The corpus grows in build-fuzz/corpus/<target>/; an input that breaks a
# property or trips a sanitizer is written to build-fuzz/findings/<target>/. Once the fault is
# mended, copy that input to tests/fuzz/regressions/<target>/, where the normal test run replays
# it. CI never fuzzes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMERA_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:-600}"
shift || true

bash "$here/tools/setup.sh" --fuzz

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for source in "$here"/tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMERA_FUZZ=ON >/dev/null
build_targets=()
for name in "${targets[@]}"; do build_targets+=("fuzz-${name//_/-}"); done
nice -n 19 cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}"

[ "$seconds" -gt 0 ] || exit 0
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  echo "== fuzzing $name for $seconds s"
  # New inputs go to the first folder; the seeds and stored regressions are read as well.
  inputs=("$corpus" "$here/tests/fuzz/seeds/$name")
  [ -d "$here/tests/fuzz/regressions/$name" ] && inputs+=("$here/tests/fuzz/regressions/$name")
  # GLib's slice allocator hands out pieces of its own large blocks, which would hide a leaked
  # piece from LeakSanitizer; this makes every piece a malloc of its own.
  sanitizers=(G_SLICE=always-malloc)
  if [ "$name" = jsc_to_json ]; then
    # Leaks that JavaScriptCore only seems to have are suppressed (see the file), and the
    # allocation stacks are cut to two frames so that the suppression cannot reach a leak of ours.
    # For a finding's whole allocation stacks, run the target on that one input with
    # ASAN_OPTIONS=malloc_context_size=30.
    sanitizers+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=2"
      "LSAN_OPTIONS=suppressions=$here/tests/fuzz/jsc_to_json.lsan:print_suppressions=0")
  fi
  nice -n 19 env "${sanitizers[@]}" "$build/tests/fuzz/fuzz-${name//_/-}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${inputs[@]}"
done
