#!/usr/bin/env bash
# Installs the Debian packages Zendrell builds with (only those missing);
# `install-deps.sh fuzz` adds those of tools/packages-fuzz.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$here/packages.txt")
for extra in "$@"; do lists+=("$here/packages-$extra.txt"); done
mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
missing=()
for line in "${wanted[@]}"; do
  read -r p unless <<<"$line"
  # "PACKAGE unless-command:CMD": wanted only where no CMD is on PATH (npm
  # comes with a Node.js that is not Debian's, and Debian's npm conflicts
  # with it).
  if [[ "${unless:-}" == unless-command:* ]] && command -v "${unless#unless-command:}" >/dev/null; then
    continue
  fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# sudo drops the environment: the front end is set on its far side.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
