#!/usr/bin/env bash
# Runs the web monitor's browser test from its folder in the build tree:
# playwright-core from npm once (exact version, no lock file, no browser
# downloaded: it drives Debian's chromium), then the test.
# Usage: run-browser-test.sh FOLDER ZENDRELL_RUN ZENDRELL_PORT
set -euo pipefail
folder="$1"; shift
cd "$folder"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -f node_modules/playwright-core/package.json ]; then
    npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null
fi
exec node web_monitor_test.mjs "$@" "$folder/screenshots"
