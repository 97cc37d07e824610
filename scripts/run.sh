#!/usr/bin/env bash
# Installs what is missing, builds the editor and only what it needs (no
# tests, tools or fuzzers; scripts/test.sh builds those), and starts it.
# Arguments go to the editor: ./scripts/run.sh FILE opens FILE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
echo "run.sh: building the editor in $build (the first time takes a few minutes), then starting it"
VELMARK_BUILD_DIR="$build" VELMARK_BUILD_TARGETS=velmark "$root/scripts/build.sh"
exec "$build/entry/velmark" "$@"
