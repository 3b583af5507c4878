#!/usr/bin/env bash
# Host side of the kernel test: boots the cached kernel and initramfs (see
# tools/kernel-test.sh) in QEMU without KVM, with two emulated parallel ports
# (0x378 and 0x278), the host's /usr and BUILD_DIR shared read-only, and
# passes when the guest reports every case passed. ZENDRELL_KERNEL_BENCH=1
# runs the port benchmark on the guest's GPIO chip as well.
#   run-kernel-test.sh BUILD_DIR
# Without a prepared kernel or QEMU the test is skipped (exit 77, CTest's
# SKIP_RETURN_CODE) with the reason, so that a plain ctest in a fresh build
# is green; tools/kernel-test.sh prepares both and sets
# ZENDRELL_KERNEL_TEST_REQUIRED=1, under which a missing piece fails instead.
set -uo pipefail
build="$(realpath "$1")"
cache="${ZENDRELL_KERNEL_CACHE:-${ZENDRELL_CI_CACHE:-/var/cache/zendrell-ci}/kernel}"
unprepared() {
    echo "kernel test: $1" >&2
    [ "${ZENDRELL_KERNEL_TEST_REQUIRED:-0}" = 1 ] && exit 1
    echo "kernel test: skipped" >&2
    exit 77
}
for f in vmlinuz initramfs.cpio.gz; do
    [ -f "$cache/$f" ] || unprepared "$cache/$f is missing; tools/kernel-test.sh prepares it"
done
qemu="$(command -v qemu-system-x86_64)" || unprepared "qemu-system-x86_64 is missing; tools/kernel-test.sh installs it"

log="$build/tests/kernel/console.log"
# The guest's sanitizer options as tools/test.sh sets them on the host.
asan="${ASAN_OPTIONS:-detect_leaks=1}"
timeout 600 "$qemu" -accel tcg -m 2048 -smp 1 -nodefaults -no-reboot -display none \
    -kernel "$cache/vmlinuz" -initrd "$cache/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet ZENDRELL_BUILD=$build ZENDRELL_ASAN_OPTIONS=$asan ZENDRELL_BENCH=${ZENDRELL_KERNEL_BENCH:-0}" \
    -serial stdio \
    -chardev null,id=lpt1 -device isa-parallel,chardev=lpt1,iobase=0x378,irq=7,index=0 \
    -chardev null,id=lpt2 -device isa-parallel,chardev=lpt2,iobase=0x278,irq=5,index=1 \
    -fsdev local,id=usr,path=/usr,security_model=none,readonly=on -device virtio-9p-pci,fsdev=usr,mount_tag=usr \
    -fsdev local,id=build,path="$build",security_model=none,readonly=on -device virtio-9p-pci,fsdev=build,mount_tag=build \
    </dev/null 2>&1 | sed -u 's/\r$//' | tee "$log"
grep -q '^zendrell-guest-exit 0$' "$log" || { echo "kernel test: FAILED (console in $log)" >&2; exit 1; }
