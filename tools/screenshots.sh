#!/usr/bin/env bash
# Takes the pictures of the user's guide anew, after a change to the window:
# builds zendrell-screenshots, runs it offscreen, and puts its pictures into
# docs/guide/ and README's two into docs/ (the Controller page during a run,
# the I/O Tester page). Then look at them and commit them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZENDRELL_BUILD:-$top/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target zendrell-screenshots

# Taken into a fresh folder, so that a failing run leaves the old pictures.
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/zendrell-screenshots" "$shots"

rm -f "$top"/docs/guide/*.png
mkdir -p "$top/docs/guide"
cp "$shots"/*.png "$top/docs/guide/"
cp "$shots/controller.png" "$top/docs/screenshot.png"
cp "$shots/io-tester.png" "$top/docs/io-tester.png"
ls -l "$top"/docs/guide/*.png "$top/docs/screenshot.png" "$top/docs/io-tester.png"
