# Sourced by the package checks: fail, a scratch directory $work, and the
# packages a check installs on this machine, listed in $installed, which
# are purged again however the check ends.
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
installed=()
cleanup() {
  ((${#installed[@]} == 0)) || dpkg --purge "${installed[@]}" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
