# Sourced by the package checks: fail, a scratch directory $work, the
# packages a check installs on this machine, listed in $installed, which
# are purged again however the check ends, and build, for a check that sets
# $source_dir and $jobs.
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
installed=()
cleanup() {
  ((${#installed[@]} == 0)) || dpkg --purge "${installed[@]}" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# build NAME DIRECTORY OPTION...: dpkg-buildpackage on a copy of the tree at
# DIRECTORY/zo, with $jobs jobs; its log is NAME.log.
build() {
  local name=$1 directory=$2
  shift 2
  mkdir -p "$directory"
  "$source_dir/tests/copy_project.sh" "$source_dir" "$directory/zo"
  echo "== dpkg-buildpackage $* in $directory/zo"
  (cd "$directory/zo" && DEB_BUILD_OPTIONS="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}" \
    dpkg-buildpackage -us -uc "$@") >"$work/$name.log" 2>&1 || {
    tail -n 60 "$work/$name.log"
    fail "dpkg-buildpackage $* failed"
  }
}
