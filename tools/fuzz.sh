#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) and
# runs each for SECONDS (default 30) from its seed corpus in tests/fuzz/corpus.
# New inputs the fuzzer finds go to build-fuzz/corpus, crashes to
# build-fuzz/findings; any crash fails the script.
#
#   tools/fuzz.sh            # every target, 30 s each (what CI runs)
#   tools/fuzz.sh 1800 rules # one target for 30 minutes
# ZENDRELL_WERROR=ON makes every warning an error, as CI builds.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rules ini_document program_file colour_text date_time_text number_text)
build="$top/build-fuzz"
"$top/tools/install-deps.sh" fuzz
CXX=clang++ CC=clang cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRELL_FUZZ=ON \
    -DZENDRELL_WERROR="${ZENDRELL_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    echo "== fuzz_$t: ${seconds}s"
    log="$build/findings/$t.log"
    status=0
    "$build/tests/fuzz/fuzz_$t" "$corpus" "$top/tests/fuzz/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz_$t found a fault (exit $status): see $findings and $log" >&2
        exit 1
    fi
done
