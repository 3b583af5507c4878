#!/usr/bin/env bash
# The kernel test: Zendrell's ppdev and GPIO code against the real parallel
# port drivers and the gpio-sim driver of Debian's kernel, booted in QEMU.
# Installs what is missing, prepares the kernel and the initramfs in a cache
# folder outside the clone (once; again when the kernel package or the
# initramfs's recipe changes),
# builds what the test runs in BUILD_DIR (default build/, as tools/test.sh) and runs
# `ctest -L kernel` there.
#   tools/kernel-test.sh [BUILD_DIR]
# ZENDRELL_CI_CACHE chooses the cache's parent folder (/var/cache/zendrell-ci).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$top/build}")"
cache="${ZENDRELL_CI_CACHE:-/var/cache/zendrell-ci}/kernel"

"$top/tools/install-deps.sh" kernel

# The modules loaded at boot (the 9p shares) and those the test loads; their
# dependencies are added from the modules themselves.
boot_modules=(virtio_pci 9pnet_virtio 9p)
test_modules=(parport parport_pc ppdev lp)
# Debian builds neither gpio-sim nor its interrupt simulator: both are built
# out of tree for the test kernel from Debian's own source and headers, and
# kept in the cache beside the kernel (again only when those change).
gpio_modules=(configfs irq_sim gpio_sim)

package="$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')"
[ -n "$package" ] || { echo "kernel-test: no kernel package behind linux-image-amd64" >&2; exit 1; }
recipe="$package $(apt-cache policy "$package" | awk '/Candidate:/ {print $2}') \
$(sha256sum "$top/tests/kernel/init" "$0" | sha256sum | cut -c1-16)"

# gpio-sim.ko and irq_sim.ko for kernel VERSION in $cache/gpio-sim, built from
# linux-source-6.1 with linux-headers-VERSION unless built from the same
# packages before. irq_sim.c calls irq_to_desc(), which modules may not:
# generic_handle_irq() does the same from a module.
build_gpio_sim() {
    local version="$1" out="$cache/gpio-sim" headers="/usr/src/linux-headers-$1" source=/usr/src/linux-source-6.1.tar.xz
    if [ ! -d "$headers" ]; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
            --no-install-recommends "linux-headers-$version"
    fi
    local made
    made="$version $(dpkg-query -W -f='${Version}\n' linux-source-6.1 "linux-headers-$version" | tr '\n' ' ')"
    [ -f "$out/recipe" ] && [ "$(cat "$out/recipe")" = "$made" ] && return
    echo "kernel-test: building gpio-sim and irq_sim for $version"
    local src="$work/gpio-sim"
    mkdir -p "$src" "$out"
    tar -xJf "$source" -C "$src" --strip-components=1 linux-source-6.1/drivers/gpio/gpio-sim.c \
        linux-source-6.1/drivers/gpio/gpiolib.h linux-source-6.1/kernel/irq/irq_sim.c
    mv "$src"/drivers/gpio/* "$src"/kernel/irq/irq_sim.c "$src/"
    sed -i 's/handle_simple_irq(irq_to_desc(irqnum));/generic_handle_irq(irqnum);/' "$src/irq_sim.c"
    grep -q 'generic_handle_irq(irqnum)' "$src/irq_sim.c" || { echo "kernel-test: irq_sim.c changed" >&2; exit 1; }
    printf '\nMODULE_LICENSE("GPL");\n' >> "$src/irq_sim.c"
    echo 'obj-m := gpio-sim.o irq_sim.o' > "$src/Kbuild"
    make -s -C "$headers" M="$src" -j2 modules 2>&1 | grep -v 'Skipping BTF generation' || true
    rm -f "$out/recipe"
    cp "$src/gpio-sim.ko" "$src/irq_sim.ko" "$out/"
    echo "$made" > "$out/recipe"
}

if [ ! -f "$cache/recipe" ] || [ "$(cat "$cache/recipe")" != "$recipe" ]; then
    echo "kernel-test: preparing $package in $cache"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && apt-get download -q "$package" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
    dpkg-deb -x "$work"/"$package"_*.deb "$work/root"
    version="$(ls "$work/root/lib/modules")"
    modules="$work/root/lib/modules/$version/kernel"

    # depends=a,b of a module's .modinfo section.
    depends() {
        objcopy -O binary --only-section=.modinfo "$1" "$work/modinfo"
        tr '\0' '\n' < "$work/modinfo" | sed -n 's/^depends=//p' | tr ',' ' '
    }
    declare -A path=()
    while IFS= read -r f; do path["$(basename "$f" .ko)"]="$f"; done < <(find "$modules" -name '*.ko')
    build_gpio_sim "$version"
    path[irq_sim]="$cache/gpio-sim/irq_sim.ko"
    path[gpio_sim]="$cache/gpio-sim/gpio-sim.ko"
    # Each module after its dependencies, once.
    declare -A seen=()
    order() {
        local m="${1//-/_}" d
        [ -n "${path[$m]:-}" ] || { echo "kernel-test: no module $m in $package" >&2; exit 1; }
        [ -n "${seen[$m]:-}" ] && return
        seen[$m]=1
        for d in $(depends "${path[$m]}"); do order "$d"; done
        echo "$m"
    }
    root="$work/initramfs"
    mkdir -p "$root/bin" "$root/modules"
    cp /bin/busybox "$root/bin/busybox"
    cp "$top/tests/kernel/init" "$root/init"
    chmod 755 "$root/init"
    ln -s usr/lib "$root/lib"
    ln -s usr/lib64 "$root/lib64"
    { for m in "${boot_modules[@]}"; do order "$m"; done; } > "$root/modules/boot"
    { for m in "${test_modules[@]}"; do order "$m"; done; } > "$root/modules/test"
    { for m in "${gpio_modules[@]}"; do order "$m"; done; } > "$root/modules/gpio"
    for m in $(cat "$root/modules/boot" "$root/modules/test" "$root/modules/gpio"); do
        cp "${path[$m]}" "$root/modules/$m.ko"
    done

    mkdir -p "$cache"
    rm -f "$cache/recipe"
    cp "$work/root/boot/vmlinuz-$version" "$cache/vmlinuz.new"
    (cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 > "$cache/initramfs.new"
    mv "$cache/vmlinuz.new" "$cache/vmlinuz"
    mv "$cache/initramfs.new" "$cache/initramfs.cpio.gz"
    echo "$recipe" > "$cache/recipe"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
    export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target zendrell-run
# The sanitizers' options in the guest, as tools/test.sh sets them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
ZENDRELL_KERNEL_TEST_REQUIRED=1 ZENDRELL_KERNEL_CACHE="$cache" ctest --test-dir "$build" -L kernel --output-on-failure
