#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and checks
# what an installed Zendrell holds: every expected file, the examples folder
# without what only the source tree needs, the desktop entry, the metainfo and
# the file type as their validators see them, man pages (gzipped) that render
# without warnings and name every option the programs' --help names, and the
# example unit.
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

programs=(zendrell-run zendrell-port zendrell-check)
expected=(share/zendrell/zendrell-run@.service share/doc/zendrell/copyright share/doc/zendrell/changelog.gz)
if [ "$gui" = ON ]; then
    programs+=(zendrell)
    expected+=("share/applications/$appid.desktop" "share/icons/hicolor/scalable/apps/$appid.svg"
               "share/metainfo/$appid.metainfo.xml" share/mime/packages/zendrell.xml)
fi
for p in "${programs[@]}"; do
    [ -x "$usr/bin/$p" ] || fail "bin/$p is not installed as an executable"
    expected+=("share/man/man1/$p.1.gz")
done
gzip -t "$usr"/share/man/man1/*.gz "$usr/share/doc/zendrell/changelog.gz" || fail "a gzipped file does not read"
for f in "${expected[@]}"; do
    [ -f "$usr/$f" ] || fail "$f is not installed"
done

# The examples, file for file as they are in the source (their scenarios
# too, for zendrell-check), but for what only the source tree needs (the
# script that makes the sound, git settings) and the README, which speaks to
# an installed package.
if [ -d "$source/examples" ]; then
    while IFS= read -r -d '' f; do
        rel="${f#"$source/examples/"}"
        installed="$usr/share/zendrell/examples/$rel"
        case "$rel" in
            *.py | .git*) [ ! -e "$installed" ] || fail "examples/$rel is installed" ;;
            README.md) [ -f "$installed" ] || fail "examples/README.md is not installed" ;;
            *) cmp -s "$f" "$installed" || fail "examples/$rel is not installed as it is" ;;
        esac
    done < <(find "$source/examples" -type f -print0)
    readme="$usr/share/zendrell/examples/README.md"
    if grep -nE 'build/src/app|<!--' "$readme"; then
        fail "the installed examples' README speaks of the source tree"
    fi
    grep -q '/usr/share/zendrell/examples' "$readme" || fail "the installed examples' README does not say where they are"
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
    # A double-click on a program file opens the window on it.
    grep -qx 'Exec=zendrell %f' "$usr/share/applications/$appid.desktop" || fail "the desktop entry takes no file"
    grep -qx 'MimeType=application/x-zendrell-program;' "$usr/share/applications/$appid.desktop" \
        || fail "the desktop entry names no program file type"
    for tag in project_license 'url type="homepage"' release; do
        grep -q "<$tag" "$usr/share/metainfo/$appid.metainfo.xml" || fail "the metainfo has no <$tag>"
    done
    # The file type as the shared MIME database reads it.
    if command -v update-mime-database >/dev/null; then
        mime="$build/install-mime"
        rm -rf "$mime" && mkdir -p "$mime/packages"
        cp "$usr/share/mime/packages/zendrell.xml" "$mime/packages/"
        update-mime-database "$mime" >"$build/install-mime.log" 2>&1 || { cat "$build/install-mime.log" >&2; fail "update-mime-database"; }
        grep -q "application/x-zendrell-program" "$mime/magic" || fail "the file type is not in the database"
    fi
fi

for p in "${programs[@]}"; do
    [ -f "$usr/share/man/man1/$p.1.gz" ] || continue
    page="$build/install-stage-$p.1"
    gzip -dc "$usr/share/man/man1/$p.1.gz" >"$page"
    warnings=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "man page of $p: $warnings"
    # Every long option --help names is in the man page.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$p" --help) || fail "$p --help"
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -qF -- "${option//-/\\-}" "$page" || fail "man page of $p does not name $option"
    done
done

# The example unit: NAME as written (%i, not %I, which would make boiler-room
# boiler/room), and a start limit, so that a broken program ends in a failed
# unit rather than a restart every 5 s for ever.
unit="$usr/share/zendrell/zendrell-run@.service"
if grep -n '%I' "$unit"; then fail "the unit unescapes NAME (%I)"; fi
grep -qx 'ExecStart=zendrell-run /etc/zendrell/%i.prg' "$unit" || fail "the unit does not run /etc/zendrell/NAME.prg"
grep -q '^StartLimitBurst=[1-9]' "$unit" || fail "the unit has no start limit"
grep -q '^StartLimitIntervalSec=[1-9]' "$unit" || fail "the unit's start limit has no interval"
# --realtime without root: the limits, and nothing in the unit that forbids it.
grep -q '^LimitRTPRIO=[1-9]' "$unit" || fail "the unit gives no real-time priority"
grep -q '^LimitMEMLOCK=infinity' "$unit" || fail "the unit cannot lock the runner's memory"
grep -q '^RestrictRealtime=no' "$unit" || fail "the unit forbids real-time scheduling"
grep -q '^SystemCallFilter=sched_setscheduler sched_setaffinity' "$unit" || fail "the unit filters out sched_setscheduler"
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
