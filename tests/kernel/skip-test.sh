#!/usr/bin/env bash
# The kernel test where nothing has been prepared: it says why and exits with
# the code CTest reports as a skip, unless tools/kernel-test.sh requires it.
#   skip-test.sh CTEST BUILD_DIR RUN_KERNEL_TEST
set -uo pipefail
ctest="$1" build="$2" script="$3"
empty="$(mktemp -d)"
trap 'rm -rf "$empty"' EXIT
fail() { echo "kernel skip test: $*" >&2; exit 1; }

ZENDRELL_KERNEL_CACHE="$empty" bash "$script" "$build" 2>"$empty/err"
rc=$?
[ "$rc" = 77 ] || fail "unprepared: exit $rc, not 77"
grep -qF "kernel test: $empty/vmlinuz is missing; tools/kernel-test.sh prepares it" "$empty/err" \
    || fail "no reason given: $(cat "$empty/err")"

ZENDRELL_KERNEL_TEST_REQUIRED=1 ZENDRELL_KERNEL_CACHE="$empty" bash "$script" "$build" 2>/dev/null
rc=$?
[ "$rc" = 1 ] || fail "required and unprepared: exit $rc, not 1"

# CTest counts exit 77 of the kernel test as a skip.
"$ctest" --test-dir "$build" --show-only=json-v1 -R '^kernel$' | /usr/bin/python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
props = {p["name"]: p["value"] for t in tests for p in t.get("properties", [])}
sys.exit(0 if len(tests) == 1 and props.get("SKIP_RETURN_CODE") == 77 else 1)
' || fail "the kernel test has no SKIP_RETURN_CODE 77"
echo "kernel skip test: passed"
