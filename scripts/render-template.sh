#!/usr/bin/env bash
# Draws the editor's dialog template (101) as the platform layer shows it,
# offscreen, into docs/editor-template.png, and fails if any control's text
# is cut off. Usage: scripts/render-template.sh [OUTPUT.png] [TEMPLATE_ID]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BUILD_DIR:-$root/build}"
output="${1:-$root/docs/editor-template.png}"
template="${2:-101}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target render_template -j "$(nproc)"
mkdir -p "$(dirname "$output")"
QT_QPA_PLATFORM=offscreen "$build/tools/render_template/render_template" "$output" "$template"
echo "wrote $output"
