#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, configures a Release
# build of the product alone (no sanitizers, tests or benchmarks) in
# build-package/, builds it, runs cpack and prints the .deb's path (the only
# line on standard output; the build talks on standard error).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build-package"
"$top/tools/install-deps.sh" >&2
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DZENDRELL_SANITIZE=OFF -DZENDRELL_TESTS=OFF -DZENDRELL_BENCH=OFF >&2
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/*.deb
