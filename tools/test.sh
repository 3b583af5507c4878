#!/usr/bin/env bash
# Installs what is missing, builds everything (with AddressSanitizer and UBSan
# when ZENDRELL_SANITIZE=ON) and runs every test but the kernel test, which
# needs QEMU and a kernel: tools/kernel-test.sh runs that one. Without the
# sanitizers it builds into build/, as tools/run.sh does, so that the one
# builds for the other. ZENDRELL_WERROR=ON makes every warning an error, as CI
# builds.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/tools/install-deps.sh"
sanitize="${ZENDRELL_SANITIZE:-OFF}"
werror="${ZENDRELL_WERROR:-OFF}"
build="$top/build"
[ "$sanitize" = ON ] && build="$top/build-sanitize"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRELL_SANITIZE="$sanitize" \
    -DZENDRELL_WERROR="$werror" >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -LE "kernel|browser"
