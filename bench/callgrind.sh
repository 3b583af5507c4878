#!/bin/bash
# The scan's instructions under callgrind: zendrell-run scans a program at a
# fixed cycle on a simulated port; after a warm-up the counts are zeroed, and
# after CYCLES cycles dumped and summed (bench/callgrind_summary.py): the
# whole process's instructions per cycle, Controller::scan()'s per rule, and
# the functions that cost most.
#
#   bench/callgrind.sh [--exe PATH] [--rules 100|1] [--cycle MS] [--cycles N]
#                      [--code FILE] [--keep DIR]
#
# The default program is 99 rules "input a and not input b or input c out N"
# and last a latch copy "input 9 out 10"; --rules 1 is the copy alone; --code
# runs a code file of your own (--rules then says how many rules it has).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=""
rules=100
cycle=10
cycles=2000
code=""
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --exe) exe=$2; shift 2 ;;
        --rules) rules=$2; shift 2 ;;
        --cycle) cycle=$2; shift 2 ;;
        --cycles) cycles=$2; shift 2 ;;
        --code) code=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "usage: $0 [--exe PATH] [--rules N] [--cycle MS] [--cycles N] [--code FILE] [--keep DIR]" >&2; exit 2 ;;
    esac
done
if [ -z "$exe" ]; then
    for candidate in "$here/../build/src/app/zendrell-run" "$(dirname "$0")/../src/app/zendrell-run"; do
        [ -x "$candidate" ] && exe=$candidate && break
    done
fi
[ -x "$exe" ] || { echo "$0: no zendrell-run found; give --exe PATH" >&2; exit 2; }

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [ -n "$keep" ] && mkdir -p "$keep" && cp "$work"/callgrind.out* "$keep"/ 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
if [ -n "$code" ]; then
    cp "$code" "$work/program.cde"
else
    : > "$work/program.cde"
    for ((i = 0; i < rules - 1; ++i)); do
        printf 'input %d and not input %d or input %d out %d\r\n' \
            $((1 + i % 5)) $((1 + (i + 1) % 5)) $((1 + (i + 2) % 5)) $((1 + i % 8)) >> "$work/program.cde"
    done
    printf 'input 9 out 10\r\n' >> "$work/program.cde"
fi

XDG_RUNTIME_DIR=$work/runtime valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$exe" --cycle "$cycle" "$work/program.cde" > "$work/log.txt" 2> "$work/errors.txt" &
pid=$!
# Running once the port file is there and the log says so.
for ((i = 0; i < 600; ++i)); do
    grep -q Started "$work/log.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/errors.txt" >&2; exit 1; }
    sleep 0.1
done
sleep 2
callgrind_control -z "$pid" > /dev/null 2>&1
sleep "$(awk -v c="$cycle" -v n="$cycles" 'BEGIN { printf "%.3f", c * n / 1000 }')"
callgrind_control -d "$pid" > /dev/null 2>&1
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
dump=$(ls "$work"/callgrind.out.* | sort -t. -k3 -n | head -1)
echo "zendrell-run --cycle $cycle, $rules rules ($(basename "$exe") at $exe):"
python3 "$here/callgrind_summary.py" "$dump" --units "$rules"
