#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMARK_BUILD_DIR), incrementally;
# everything, or only VELMARK_BUILD_TARGETS and what they need.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BUILD_DIR:-$root/build}"
# Let ccache share results between clones of the tree in other folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# VELMARK_BUILD_TARGETS: build only these targets (and what they need).
targets=()
for target in ${VELMARK_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
