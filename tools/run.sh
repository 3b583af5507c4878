#!/usr/bin/env bash
# Installs what is missing, builds Zendrell and starts it. Without a parallel
# port it runs on the simulated port.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target zendrell zendrell-run zendrell-port
exec "$top/build/src/app/zendrell" "$@"
