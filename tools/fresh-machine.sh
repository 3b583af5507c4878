#!/usr/bin/env bash
# Runs the README's two commands, exactly as written, in a fresh Debian 12
# root, as a user with sudo: proves that the project's own files install
# everything a new machine lacks. Needs root (chroot and mounts) and
# mmdebstrap. The minimal root (apt, ca-certificates, git, sudo) is cached as
# a tarball in ZENDRELL_CI_CACHE (default /var/cache/zendrell-ci) and built
# when missing or older than 30 days; each run unpacks it anew.
#
#   tools/fresh-machine.sh            # both commands
#   tools/fresh-machine.sh test       # only ./tools/test.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-all}"
cache="${ZENDRELL_CI_CACHE:-/var/cache/zendrell-ci}"
base="$cache/bookworm-apt.tar"
user=builder
started=$SECONDS

step() { echo "== fresh machine: $* ($((SECONDS - started)) s)"; }

if [ "$(id -u)" -ne 0 ]; then
    echo "tools/fresh-machine.sh must run as root (it uses chroot and mount)" >&2
    exit 2
fi
"$top/tools/install-deps.sh" fresh

mkdir -p "$cache"
if [ ! -s "$base" ] || [ -n "$(find "$base" -mtime +30)" ]; then
    step "building the minimal root with mmdebstrap"
    mmdebstrap --quiet --format=tar --variant=apt --include=ca-certificates,git,sudo bookworm "$base.part"
    mv "$base.part" "$base"
fi

root="$(mktemp -d /var/tmp/zendrell-fresh.XXXXXX)"
mounted=()
cleanup() {
    local status=$?
    # Every process still running in the root, then its mounts, then the root.
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null || true
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" || true
    done
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "fresh machine: mounts left under $root, not removing it" >&2
    else
        rm -rf "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

step "unpacking the root into $root"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The hosts file Debian's installer writes: the root as made has none, and
# without it "localhost" is a name no one knows.
cat >"$root/etc/hosts" <<EOF
127.0.0.1 localhost
127.0.1.1 $(hostname)
::1 localhost ip6-localhost ip6-loopback
ff02::1 ip6-allnodes
ff02::2 ip6-allrouters
EOF
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")

# A user as on a desktop machine: a home of its own, sudo for apt.
chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
# A clean clone of what is committed, as a user would clone it.
git clone --quiet --no-hardlinks "$top" "$root/home/$user/zendrell"
chroot "$root" chown -R "$user:$user" "/home/$user/zendrell"

# Only what a login shell of that user has: no variable of this machine's.
# as_user COMMAND [NAME=VALUE...]
as_user() {
    local command="$1"
    shift
    chroot "$root" /usr/bin/env -i HOME="/home/$user" USER="$user" LOGNAME="$user" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TERM=dumb "$@" \
        /usr/bin/setpriv --reuid="$user" --regid="$user" --init-groups \
        /bin/bash -c "cd ~/zendrell && $command"
}

if [ "$what" = all ] || [ "$what" = test ]; then
    step "./tools/test.sh"
    as_user ./tools/test.sh
fi

if [ "$what" = all ] || [ "$what" = run ]; then
    step "./tools/run.sh"
    # No display here: the window draws offscreen. It must build, start and
    # still be running a few seconds later; then it is closed.
    window="$root/home/$user/zendrell/build/src/app/zendrell"
    log="$root/tmp/run.log"
    as_user ./tools/run.sh QT_QPA_PLATFORM=offscreen >"$log" 2>&1 &
    runner=$!
    alive=0
    while kill -0 "$runner" 2>/dev/null; do
        pid=""
        for p in /proc/[0-9]*; do
            if [ "$(readlink "$p/exe" 2>/dev/null)" = "$window" ]; then
                pid="${p#/proc/}"
                break
            fi
        done
        if [ -n "$pid" ]; then
            sleep 5
            kill -0 "$pid" 2>/dev/null && alive=1
            kill -TERM "$pid" 2>/dev/null || true
            break
        fi
        sleep 1
    done
    wait "$runner" 2>/dev/null || true
    cat "$log"
    if [ "$alive" -ne 1 ]; then
        echo "fresh machine: ./tools/run.sh did not start the window" >&2
        exit 1
    fi
    echo "fresh machine: ./tools/run.sh built Zendrell and its window ran for 5 s"
fi
step "done"
