#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and checks
# what an installed Zendrell holds: every expected file, every file of the
# examples folder, the desktop entry and the metainfo as their validators see
# them, man pages that render without warnings and name every option the
# programs' --help names.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR GUI(ON|OFF) APP_ID
set -uo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) gui=$3 appid=$4
stage="$build/install-stage"
usr="$stage/usr"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$stage"
if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$build/install-stage.log" 2>&1; then
    cat "$build/install-stage.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

programs=(zendrell-run zendrell-port)
expected=(share/zendrell/zendrell-run@.service)
if [ "$gui" = ON ]; then
    programs+=(zendrell)
    expected+=("share/applications/$appid.desktop" "share/icons/hicolor/scalable/apps/$appid.svg"
               "share/metainfo/$appid.metainfo.xml")
fi
for p in "${programs[@]}"; do
    [ -x "$usr/bin/$p" ] || fail "bin/$p is not installed as an executable"
    expected+=("share/man/man1/$p.1")
done
for f in "${expected[@]}"; do
    [ -f "$usr/$f" ] || fail "$f is not installed"
done

# The examples, file for file as they are in the source.
if [ -d "$source/examples" ]; then
    while IFS= read -r -d '' f; do
        rel="${f#"$source/examples/"}"
        cmp -s "$f" "$usr/share/zendrell/examples/$rel" || fail "examples/$rel is not installed as it is"
    done < <(find "$source/examples" -type f -print0)
fi
# An installed program file's code file is found where it names it: beside it
# (or relative to it), never at a path of the source tree.
while IFS= read -r -d '' prg; do
    code=$(sed -n 's/^Program=//p' "$prg" | tr -d '\r' | head -n 1)
    [ -n "$code" ] || continue
    case "$code" in
        /*) fail "${prg#"$usr/"} names its code file by an absolute path: $code" ;;
        *) [ -f "$(dirname "$prg")/$code" ] || fail "${prg#"$usr/"} names $code, which is not installed beside it" ;;
    esac
done < <(find "$usr/share/zendrell" -iname '*.prg' -print0)

if [ "$gui" = ON ]; then
    desktop-file-validate "$usr/share/applications/$appid.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net --no-color "$usr/share/metainfo/$appid.metainfo.xml" >"$build/appstream.log" 2>&1 \
        || { cat "$build/appstream.log" >&2; fail "appstreamcli validate"; }
    grep -qx "Icon=$appid" "$usr/share/applications/$appid.desktop" || fail "the desktop entry names another icon"
fi

for p in "${programs[@]}"; do
    page="$usr/share/man/man1/$p.1"
    [ -f "$page" ] || continue
    warnings=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "man page of $p: $warnings"
    # Every long option --help names is in the man page.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$p" --help) || fail "$p --help"
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -qF -- "${option//-/\\-}" "$page" || fail "man page of $p does not name $option"
    done
done

# The example unit as systemd reads it, run on the staged runner.
if command -v systemd-analyze >/dev/null; then
    units="$build/install-units"
    rm -rf "$units" && mkdir -p "$units"
    sed "s|^ExecStart=zendrell-run |ExecStart=$usr/bin/zendrell-run |" "$usr/share/zendrell/zendrell-run@.service" \
        >"$units/zendrell-run@plant.service"
    grep -q "^ExecStart=$usr/bin/zendrell-run " "$units/zendrell-run@plant.service" || fail "the unit runs no zendrell-run"
    complaints=$(systemd-analyze verify --man=no "$units/zendrell-run@plant.service" 2>&1) || fail "systemd-analyze verify"
    [ -z "$complaints" ] || fail "systemd-analyze verify: $complaints"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked in $stage"
