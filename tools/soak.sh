#!/bin/sh
# tools/soak.sh [MINUTES]
#
# Runs zendrell-run for MINUTES real minutes (default 10) on the program of
# every point family (tools/soak/day.cde, the one the day-long run test runs),
# on a simulated port of its own, while zendrell-port toggles the five input
# pins four times a second. The program file it writes sets fast timers and a
# fast flasher, and date and daily events that fall due during the soak.
#
# It checks that the runner's memory does not grow: its resident size
# (VmRSS in /proc/PID/status) 15 seconds after the start and at the end may
# differ by at most SOAK_RSS_MARGIN_KB (default 1024) kilobytes. Exit status
# 0 when that holds and the runner stopped cleanly on SIGTERM, 1 otherwise.
#
# SOAK_CYCLE_MS runs the controller in fixed-cycle mode (--cycle MS) instead
# of free-running. ZENDRELL_BUILD names the build folder (default: build/
# beside tools/).
set -eu

minutes=${1:-10}
case $minutes in
    ''|*[!0-9]*|0) echo "usage: tools/soak.sh [MINUTES]" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
build=${ZENDRELL_BUILD:-$here/../build}
runner=$build/src/app/zendrell-run
porttool=$build/src/app/zendrell-port
margin=${SOAK_RSS_MARGIN_KB:-1024}
for tool in "$runner" "$porttool"; do
    [ -x "$tool" ] || { echo "soak: $tool is missing: cmake --build build --target zendrell-run zendrell-port" >&2; exit 1; }
done

work=$(mktemp -d)
runner_pid=
cleanup() {
    touch "$work/stop"
    [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A port of its own: nothing of the user's simulated ports is touched.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Date events n = 1..8 on n minutes from now for two minutes (event 4
# latched), daily events at n minutes from now for one minute, but event 72,
# which plays the sound, from now: the sound library's first use sets up what
# it keeps for good before memory is first measured.
at() { date -d "+$1 min" "+%d/%m/%Y    %H:%M"; }
clock() { date -d "+$1 min" "+%H:%M"; }
{
    printf '[Zendrell]\r\nPort=LPT2\r\n'
    printf 'Timer1=500\r\nTimer2=700\r\nTimer3=300\r\nTimer4=1500\r\nFlash=200\r\n'
    printf 'Counter1=99\r\nCounter2=10\r\nCounter3=999\r\nCounter4=5\r\n'
    printf 'Event1=flash\r\nEvent2=daily 71\r\nEvent3=date 61\r\nEvent4=timer 1\r\nEvent5=fifth\r\n'
    printf 'Program=day.cde\r\nSound=\r\n'
    printf '[Dates]\r\n'
    for n in 1 2 3 4 5 6 7 8; do printf 'Date%s=%s\r\n' "$n" "$(at "$n")"; done
    printf '[Daily]\r\n'
    for n in 1 2 3 4 5 6 7 8; do printf 'Time%s=%s\r\n' "$n" "$(clock $((n == 2 ? 0 : n)))"; done
    printf '[OnFor]\r\n'
    for n in 1 2 3 4 5 6 7 8; do printf 'Time%s=%s\r\n' "$n" $((n == 2 ? 2 : 1)); done
    for n in 1 2 3 4 5 6 7 8; do printf 'Date%sOff=%s\r\n' "$n" "$(at $((n + 2)))"; done
    printf '[Extended]\r\nDate4=1\r\n'
} > "$work/soak.prg"
cp "$here/soak/day.cde" "$work/day.cde"

if [ -n "${SOAK_CYCLE_MS:-}" ]; then
    set -- --cycle "$SOAK_CYCLE_MS"
else
    set --
fi
"$runner" "$@" "$work/soak.prg" > "$work/log.txt" 2> "$work/errors.txt" &
runner_pid=$!

started=0
for _ in $(seq 100); do
    if grep -q '  Started' "$work/log.txt" 2>/dev/null; then started=1; break; fi
    kill -0 "$runner_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$started" -ne 1 ]; then
    echo "soak: zendrell-run did not start:" >&2
    cat "$work/errors.txt" >&2
    exit 1
fi

# The input pins, each at its own pace.
(
    i=0
    while [ ! -e "$work/stop" ]; do
        i=$((i + 1))
        "$porttool" pins 15=$((i % 2)) 13=$((i / 3 % 2)) 12=$((i / 5 % 2)) 10=$((i / 7 % 2)) 11=$((i / 11 % 2)) \
            > /dev/null 2>> "$work/pins.txt" || true
        sleep 0.25
    done
) &

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$runner_pid/status"; }
# Of it, the heap and the other memory of its own (not the pages of files it maps).
anon() { awk '/^RssAnon:/ { print $2 }' "/proc/$runner_pid/status"; }
alive() { kill -0 "$runner_pid" 2>/dev/null; }

sleep 15
alive || { echo "soak: zendrell-run ended early:" >&2; cat "$work/errors.txt" >&2; exit 1; }
first=$(rss)
first_anon=$(anon)
echo "soak: $minutes minute(s), zendrell-run pid $runner_pid, RSS at the start: $first kB ($first_anon kB anonymous)"
elapsed=15
total=$((minutes * 60))
while [ "$elapsed" -lt "$total" ]; do
    step=60
    [ $((total - elapsed)) -lt "$step" ] && step=$((total - elapsed))
    sleep "$step"
    elapsed=$((elapsed + step))
    alive || { echo "soak: zendrell-run ended early:" >&2; cat "$work/errors.txt" >&2; exit 1; }
    echo "soak: after $elapsed s: RSS $(rss) kB ($(anon) kB anonymous), $(wc -l < "$work/log.txt") event-log lines"
done
last=$(rss)
last_anon=$(anon)
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$runner_pid/status")

touch "$work/stop"
kill -TERM "$runner_pid"
status=0
wait "$runner_pid" || status=$?
runner_pid=

growth=$((last - first))
echo "soak: RSS at the start $first kB, at the end $last kB (growth $growth kB, allowed $margin kB), peak $peak kB;" \
     "anonymous $first_anon kB -> $last_anon kB"
echo "soak: $(wc -l < "$work/log.txt") event-log lines, $(grep -c 'Sound failing\|Port .* failing' "$work/log.txt" || true) notices, exit status $status"
if [ "$status" -ne 0 ] || ! tail -n 1 "$work/log.txt" | grep -q '  Stopped$'; then
    echo "soak: FAILED: zendrell-run did not stop cleanly" >&2
    cat "$work/errors.txt" >&2
    exit 1
fi
if [ "$growth" -gt "$margin" ]; then
    echo "soak: FAILED: the runner's memory grew by $growth kB" >&2
    exit 1
fi
echo "soak: passed"
