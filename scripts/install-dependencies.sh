#!/usr/bin/env bash
# install-dependencies.sh [--check] WORKFLOW...: installs the Debian packages
# that the named workflows need and this machine lacks, as listed in
# scripts/packages.txt.
#
# As root it runs apt-get itself; otherwise through sudo, where sudo needs no
# password. Where neither can, or with --check, it installs nothing and
# prints the lines to run: apt-get install, after dpkg --add-architecture
# for a package of another architecture (PACKAGE:ARCH).
#
# Exit status: 0 when everything is there or has been installed; 3 when
# packages are missing and were not installed; 2 for a wrong use; apt-get's
# own status when it fails.
set -euo pipefail

readonly cannot_install=3
list=$(dirname "$0")/packages.txt

usage() {
  echo "usage: $0 [--check] WORKFLOW..." >&2
  echo "workflows: $(sed -n 's/^\([^#][^:]*\):.*/\1/p' "$list" | tr '\n' ' ')" >&2
  exit 2
}

check_only=false
if [[ ${1-} == --check ]]; then
  check_only=true
  shift
fi
(($#)) || usage

wanted=()
for workflow in "$@"; do
  line=$(awk -v name="$workflow" -F: '!/^#/ && NF > 1 {
      n = split($1, names, " ")
      packages = $0
      sub(/^[^:]*:/, "", packages)
      for (i = 1; i <= n; i++) if (names[i] == name) { print "listed:" packages; exit }
    }' "$list")
  if [[ $line != listed:* ]]; then
    echo "$0: no workflow \"$workflow\" in $list" >&2
    usage
  fi
  read -ra packages <<<"${line#listed:}"
  wanted+=(${packages[@]+"${packages[@]}"})
done

if ((${#wanted[@]} == 0)); then
  echo "$* needs nothing beyond CMake, Ninja and a C++ compiler."
  exit 0
fi
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "This is not a Debian or Ubuntu system, so nothing was checked or installed." \
    "Make sure the equivalents of these Debian packages are installed: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "Nothing is missing: every package that $* needs is installed."
  exit 0
fi

# The foreign architectures of the missing PACKAGE:ARCH packages, which dpkg
# must know before apt-get update.
foreign=()
for package in "${missing[@]}"; do
  [[ $package == *:* ]] || continue
  architecture=${package##*:}
  { dpkg --print-architecture && dpkg --print-foreign-architectures; } | grep -qx "$architecture" ||
    [[ " ${foreign[*]-} " == *" $architecture "* ]] || foreign+=("$architecture")
done

apt_install() {
  local architecture
  for architecture in ${foreign[@]+"${foreign[@]}"}; do
    "$@" dpkg --add-architecture "$architecture"
  done
  "$@" apt-get update
  "$@" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

if ! $check_only; then
  if ((EUID == 0)); then
    echo "Installing what $* needs: ${missing[*]}"
    apt_install
    exit 0
  fi
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    echo "Installing, through sudo, what $* needs: ${missing[*]}"
    apt_install sudo -n
    exit 0
  fi
fi

echo "$* needs Debian packages that are not installed. Install them, then run this again:" >&2
for architecture in ${foreign[@]+"${foreign[@]}"}; do
  echo "  sudo dpkg --add-architecture $architecture" >&2
done
((${#foreign[@]} == 0)) || echo "  sudo apt-get update" >&2
echo "  sudo apt-get install ${missing[*]}" >&2
exit $cannot_install
