#!/bin/sh
# Guest side of the kernel test, run by the initramfs's /init as root in a
# QEMU machine with two ISA parallel ports (0x378 = 888 and 0x278 = 632).
# zendrell-run drives the real drivers (parport_pc, ppdev, lp); the data
# registers are read through /dev/port, which the emulated port answers
# whoever holds it. Then the same through a port map on gpio-sim chips, their
# inputs driven and their outputs read through the chips' sysfs lines.
# Prints one line per case and exits 0 when all passed.
build="$ZENDRELL_BUILD"
. "$build/tests/kernel/paths.sh"
export ASAN_OPTIONS="${ZENDRELL_ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$build/tests/kernel/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export HOME=/tmp
cd /tmp || exit 1
echo "user:x:1000:1000::/tmp:/bin/sh" >> /etc/passwd
echo "lp:x:7:" >> /etc/group

# input 1, 2, 3 and 5 drive outputs 1, 2, 3 and 5; output 8 is always on.
# At rest the emulated status register reads 0xd8: data 0x83.
printf 'input 1 out 1\ninput 2 out 2\ninput 3 out 3\ninput 5 out 5\nout 8\n' > io.cde
failed=0
case_name=""

begin() { case_name="$1"; case_failed=0; }
fail() {
    echo "case $case_name: FAILED: $*"
    case_failed=1
    failed=$((failed + 1))
}
end() {
    [ "$case_failed" = 0 ] && echo "case $case_name: ok ($(cut -d' ' -f1 /proc/uptime) s)"
    return 0
}
# Prints the status lines a run showed so far, for the record.
show() { sed "s/^/  $1 status: /" "/tmp/$1.err" | grep -F 'Port ' ; }

# The data register at an I/O address, as two hex digits.
data() { dd if=/dev/port bs=1 skip="$1" count=1 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
# Writes a byte (decimal) to an I/O address.
poke() { printf "\\$(printf %03o "$2")" | dd of=/dev/port bs=1 seek="$1" count=1 conv=notrunc 2>/dev/null; }
# The kernel's name of the port at a base address ("parport1").
name_of() {
    for f in /proc/sys/dev/parport/parport*/base-addr; do
        [ "$(cut -f1 "$f")" = "$1" ] && basename "$(dirname "$f")"
    done
}
# The PnP device of the port at an I/O address given in hex ("00:01").
pnp_of() { grep -l "io 0x$1-" /sys/bus/pnp/devices/*/resources | cut -d/ -f6; }

# start NAME [WRAPPER...] -- ARGS: zendrell-run in the background, its
# output in /tmp/NAME.out and /tmp/NAME.err, its process id in pid_NAME.
start() {
    local name="$1"
    shift
    local wrapper=""
    while [ "$1" != "--" ]; do wrapper="$wrapper $1"; shift; done
    shift
    $wrapper "$run" "$@" > "/tmp/$name.out" 2> "/tmp/$name.err" &
    eval "pid_$name=$!"
}
stop() {
    local pid
    eval "pid=\$pid_$1"
    kill -TERM "$pid" 2> /dev/null
    wait "$pid"
    local status=$?
    [ "$status" = 0 ] || fail "$1 exited with status $status: $(cat "/tmp/$1.err")"
}
# until SECONDS COMMAND...: true once the command succeeds, polling.
until_ok() {
    local tenths=$(($1 * 10))
    shift
    while ! "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -gt 0 ] || return 1
        sleep 0.1
    done
}
has_line() { grep -Fxq "$2" "/tmp/$1.err" 2> /dev/null; }
data_is() { [ "$(data "$1")" = "$2" ]; }
# expect_status NAME TEXT: the run shows exactly this status line.
expect_status() {
    until_ok 60 has_line "$1" "$2" || fail "$1 never showed \"$2\"; it showed: $(cat "/tmp/$1.err")"
}
expect_data() {
    until_ok 30 data_is "$1" "$2" || fail "data register $1 reads $(data "$1"), not $2"
}

for m in $(cat /modules/test); do
    [ "$m" = lp ] || insmod "/modules/$m.ko" || fail "cannot load $m"
done
lpt1=$(name_of 888)
lpt2=$(name_of 632)
echo "ports: 888 is $lpt1, 632 is $lpt2 ($(cut -d" " -f1 /proc/uptime) s)"

begin "ppdev: the port opened and an output written and read back"
poke 888 0
start a -- --port LPT1 io.cde
expect_status a "Port 888 (0x378): parallel port /dev/$lpt1"
expect_data 888 83
show a
end

# The emulated port clears BUSY (pin 11 high: input 5 on) on a strobe while
# INIT and SELECT are high, and sets it again when INIT goes low.
begin "inputs decoded from the status register"
poke 890 13
expect_data 888 93
poke 890 8
poke 890 12
expect_data 888 83
end
begin "a second controller is refused the port"
start b -- --port 888 io.cde
expect_status b "Port 888 (0x378): simulated port /tmp/zendrell-0/port-888 (/dev/$lpt1: Device or resource busy; another program or driver holds /dev/$lpt1 (the printer driver lp can be unloaded with \"sudo modprobe -r lp\"))"
show b
stop b
stop a
[ "$(data 888)" != 00 ] || fail "the data register lost its byte when the run ended"
end

begin "two ports: the one asked for is found by its base address"
poke 632 0
start c -- --port LPT2 io.cde
expect_status c "Port 632 (0x278): parallel port /dev/$lpt2"
expect_data 632 83
show c
stop c
end

begin "lp holds the port: the exclusive claim is refused"
insmod /modules/lp.ko || fail "cannot load lp"
start d -- --port LPT1 io.cde
expect_status d "Port 888 (0x378): simulated port /tmp/zendrell-0/port-888 (/dev/$lpt1: Device or resource busy; another program or driver holds /dev/$lpt1 (the printer driver lp can be unloaded with \"sudo modprobe -r lp\"))"
show d
stop d
rmmod lp || fail "cannot unload lp"
end

begin "a user without access to the device: the group hint"
chgrp 7 /dev/$lpt1 && chmod 660 /dev/$lpt1
start e /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups -- --port LPT1 io.cde
expect_status e "Port 888 (0x378): simulated port /tmp/zendrell-1000/port-888 (/dev/$lpt1: Permission denied; add your user to the group that owns /dev/$lpt1 (usually lp) and log in again)"
show e
stop e
poke 888 0
start f /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=7 -- --port LPT1 io.cde
expect_status f "Port 888 (0x378): parallel port /dev/$lpt1"
expect_data 888 83
show f
stop f
end

begin "ppdev not loaded: the modprobe hint, and direct port access for root"
rmmod ppdev || fail "cannot unload ppdev"
start g /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups -- --port LPT1 io.cde
expect_status g "Port 888 (0x378): simulated port /tmp/zendrell-1000/port-888 (/dev/$lpt1: No such file or directory; load the ppdev module (\"sudo modprobe ppdev\"))"
show g
stop g
poke 888 0
start h -- --port LPT1 io.cde
expect_status h "Port 888 (0x378): parallel port at I/O address 0x378 (direct port access)"
expect_data 888 83
show h
stop h
insmod /modules/ppdev.ko || fail "cannot load ppdev"
end

# Both ports unbound during runs, then bound again. The run on 632 is
# stopped meanwhile so that its dead handle keeps its number taken: 632 then
# comes back under the name the 888 port had, which the run on 888 must not
# take, and 888 comes back under a new number.
unbound_case() {
    local dev888 dev632 unbind bind removed back
    dev888=$(pnp_of 378)
    dev632=$(pnp_of 278)
    unbind=/sys/bus/pnp/drivers/parport_pc/unbind
    bind=/sys/bus/pnp/drivers/parport_pc/bind
    poke 888 0
    start r -- --port LPT1 io.cde
    start s -- --port LPT2 io.cde
    expect_status r "Port 888 (0x378): parallel port /dev/$lpt1"
    expect_status s "Port 632 (0x278): parallel port /dev/$lpt2"
    expect_data 888 83
    kill -STOP "$pid_s"
    echo -n "$dev632" > $unbind
    echo -n "$dev888" > $unbind
    removed="/dev/$lpt1: the port was removed; looking for a port at 0x378 again"
    until_ok 20 has_line r "Port 888 (0x378): parallel port /dev/$lpt1 - FAILING: $removed" || {
        fail "the removal was not noticed: r showed $(cat /tmp/r.err)"
        return
    }
    until_ok 20 grep -Fq "Port 888 failing: $removed" /tmp/r.out || fail "the event log has no failing line: $(cat /tmp/r.out)"
    grep -F "failing" /tmp/r.out | sed 's/^/  r event log: /'
    echo -n "$dev632" > $bind
    [ "$(name_of 632)" = "$lpt1" ] || fail "632 came back as $(name_of 632), not under the old name $lpt1"
    poke 632 85
    sleep 2
    data_is 632 55 || fail "the port at 632 under the old name was written: $(data 632)"
    [ "$(grep -F 'Port 888' /tmp/r.err | tail -n 1)" = "Port 888 (0x378): parallel port /dev/$lpt1 - FAILING: $removed" ] \
        || fail "the run did not stay failing while its port was gone: $(cat /tmp/r.err)"
    poke 888 0
    echo -n "$dev888" > $bind
    back=$(name_of 888)
    [ -n "$back" ] && [ "$back" != "$lpt1" ] || fail "888 came back as '$back'"
    expect_status r "Port 888 (0x378): parallel port /dev/$back"
    expect_data 888 83
    kill -CONT "$pid_s"
    expect_status s "Port 632 (0x278): parallel port /dev/$lpt1"
}
begin "the port unbound during a run and bound again"
unbound_case
kill -CONT "$pid_s"
show r
show s
stop r
stop s
end

# GPIO chips: gpio-sim, made through configfs. Each chip has 16 lines named
# GPIO0 .. GPIO15; a line's level is driven from outside by its "pull"
# attribute and read by its "value" attribute.
for m in $(cat /modules/gpio); do
    insmod "/modules/$m.ko" || fail "cannot load $m"
done
mkdir -p /sys/kernel/config
mount -t configfs none /sys/kernel/config || fail "cannot mount configfs"
sim=/sys/kernel/config/gpio-sim
echo "gpio: gpio-sim loaded ($(cut -d" " -f1 /proc/uptime) s)"
# make_chip NAME LABEL: a chip made and brought up.
make_chip() {
    local i=0
    mkdir "$sim/$1" "$sim/$1/bank0"
    echo 16 > "$sim/$1/bank0/num_lines"
    echo "$2" > "$sim/$1/bank0/label"
    while [ $i -lt 16 ]; do
        mkdir "$sim/$1/bank0/line$i"
        echo "GPIO$i" > "$sim/$1/bank0/line$i/name"
        i=$((i + 1))
    done
    echo 1 > "$sim/$1/live"
}
chip_of() { cat "$sim/$1/bank0/chip_name"; }
# pull CHIP LINE pull-up|pull-down: drives an input line from outside.
pull() { echo "$3" > "/sys/bus/gpio/devices/$(chip_of "$1")/sim_gpio$2/pull"; }
# The levels of lines 8 .. 15 (outputs 1 .. 8), as "10000001".
levels() {
    local i=8 text=""
    while [ $i -lt 16 ]; do
        text="$text$(cat "/sys/bus/gpio/devices/$(chip_of "$1")/sim_gpio$i/value")"
        i=$((i + 1))
    done
    echo "$text"
}
levels_are() { [ "$(levels "$1")" = "$2" ]; }
expect_levels() {
    until_ok 30 levels_are "$1" "$2" || fail "lines 8 to 15 of $1 are $(levels "$1"), not $2"
}

make_chip a zendrell-test
chip=$(chip_of a)
echo "gpio: chip zendrell-test is $chip"
# Inputs 1 to 5 on GPIO0 .. GPIO4, input 2 active low, input 4 pulled up by
# the request; outputs 1 to 8 on GPIO8 .. GPIO15, output 8 active low (a
# relay board's way).
printf '%s\n' "# the machine's ports" "[LPT1]" "backend = gpio" "chip = zendrell-test" \
    "input1 = GPIO0" "input2 = GPIO1 active-low" "input3 = 2" "input4 = GPIO3 pull-up" "input5 = GPIO4" \
    "output1 = GPIO8" "output2 = GPIO9" "output3 = GPIO10" "output4 = GPIO11" "output5 = GPIO12" \
    "output6 = GPIO13" "output7 = GPIO14" "output8 = GPIO15 active-low" > ports.conf
chmod 644 ports.conf
lines="inputs GPIO0 GPIO1 GPIO2 GPIO3 GPIO4, outputs GPIO8 GPIO9 GPIO10 GPIO11 GPIO12 GPIO13 GPIO14 GPIO15"
# Input n drives output n; output 8 is always on, output 6 never.
printf 'input 1 out 1\ninput 2 out 2\ninput 3 out 3\ninput 4 out 4\ninput 5 out 5\nout 8\n' > gpio.cde
# The same rules in a program file whose inputs are active low (the Port menu).
printf '[Zendrell]\nPort=LPT1\nInputs=0\nProgram=/tmp/gpio.cde\n' > low.prg

begin "gpio: outputs written by a program and read back from the lines"
start ga -- --port-map ports.conf --port LPT1 gpio.cde
expect_status ga "Port 888 (0x378): GPIO chip zendrell-test (/dev/$chip), $lines"
# All lines low: input 2 (active low) on, input 4 pulled up by the request:
# outputs 2, 4 and 8 on, output 8's line low.
expect_levels a 01010000
show ga
end

begin "gpio: every input decoded, with active-low"
for n in 0 1 2 4; do pull a $n pull-up; done
# Inputs 1, 3, 4, 5 high and on; input 2 high and so off.
expect_levels a 10111000
pull a 1 pull-down
expect_levels a 11111000
for n in 0 2 3 4; do pull a $n pull-down; done
expect_levels a 01000000
pull a 3 pull-up
expect_levels a 01010000
end

begin "gpio: a second controller is refused the lines"
start gb -- --port-map ports.conf --port LPT1 gpio.cde
expect_status gb "Port 888 (0x378): simulated port /tmp/zendrell-0/port-888 (ports.conf:5: line GPIO0 of chip zendrell-test is busy: zendrell holds it; stop the program that holds it (gpioinfo /dev/$chip shows its lines))"
show gb
stop gb
expect_levels a 01010000
end

# The chip taken away during the run and made again. A chip made meanwhile
# takes the number the first one left, so that it comes back under another.
begin "gpio: the chip removed during a run, told, and taken again under its new number"
echo 0 > "$sim/a/live"
removed="/dev/$chip: the chip was removed; looking for chip zendrell-test again"
expect_status ga "Port 888 (0x378): GPIO chip zendrell-test (/dev/$chip), $lines - FAILING: $removed"
until_ok 20 grep -Fq "Port 888 failing: $removed" /tmp/ga.out || fail "the event log has no failing line: $(cat /tmp/ga.out)"
grep -F "failing" /tmp/ga.out | sed 's/^/  ga event log: /'
make_chip filler zendrell-filler
echo 1 > "$sim/a/live"
back=$(chip_of a)
[ "$back" != "$chip" ] || fail "the chip came back under its old number $chip"
expect_status ga "Port 888 (0x378): GPIO chip zendrell-test (/dev/$back), $lines"
until_ok 20 grep -Fq "Port 888 works again" /tmp/ga.out || fail "the event log has no works-again line: $(cat /tmp/ga.out)"
grep -F "works again" /tmp/ga.out | sed 's/^/  ga event log: /'
expect_levels a 01010000
show ga
stop ga
end

begin "gpio: a program file with the inputs active low drives the lines"
start gc -- --port-map ports.conf low.prg
expect_status gc "Port 888 (0x378): GPIO chip zendrell-test (/dev/$back), $lines"
# Input 4's line high (its pull-up), the others low. With the inputs active
# low: inputs 1, 3 and 5 on; input 2 off (active low on its line, then
# inverted); input 4 off.
expect_levels a 10101000
show gc
stop gc
end

begin "gpio: a user without access to the chips: the group hint"
start gd /usr/bin/setpriv --reuid=1000 --regid=1000 --clear-groups -- --port-map /tmp/ports.conf --port LPT1 gpio.cde
first=$(ls /dev/gpiochip* | head -n 1)
expect_status gd "Port 888 (0x378): simulated port /tmp/zendrell-1000/port-888 ($first: Permission denied; add your user to the group that owns $first (gpio on a Raspberry Pi; on a PC a udev rule gives the chips a group, see zendrell-run(1)) and log in again)"
show gd
stop gd
echo "gpio:x:997:" >> /etc/group
for c in /dev/gpiochip*; do chgrp 997 "$c" && chmod 660 "$c"; done
start ge /usr/bin/setpriv --reuid=1000 --regid=1000 --groups=997 -- --port-map /tmp/ports.conf --port LPT1 gpio.cde
expect_status ge "Port 888 (0x378): GPIO chip zendrell-test (/dev/$back), $lines"
expect_levels a 01010000
show ge
stop ge
end

# The port benchmark on the chip, when asked for (ZENDRELL_KERNEL_BENCH=1 on
# the host): a GPIO access against the simulated port's, in one run.
if [ "${ZENDRELL_BENCH:-0}" = 1 ]; then
    ZENDRELL_BENCH_GPIO_CHIP=zendrell-test "$build/bench/zendrell-port-bench" --benchmark_min_time=0.5 \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | sed 's/^/  bench: /'
fi

echo "kernel test: $failed failed"
[ "$failed" = 0 ]
