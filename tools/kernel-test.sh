#!/usr/bin/env bash
# The kernel test: Zendrell's ppdev code against the real parallel port
# drivers of Debian's kernel, booted in QEMU. Installs what is missing,
# prepares the kernel and the initramfs in a cache folder outside the clone
# (once; again when the kernel package or the initramfs's recipe changes),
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

package="$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')"
[ -n "$package" ] || { echo "kernel-test: no kernel package behind linux-image-amd64" >&2; exit 1; }
recipe="$package $(apt-cache policy "$package" | awk '/Candidate:/ {print $2}') \
$(sha256sum "$top/tests/kernel/init" "$0" | sha256sum | cut -c1-16)"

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
    for m in $(cat "$root/modules/boot" "$root/modules/test"); do cp "${path[$m]}" "$root/modules/"; done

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
