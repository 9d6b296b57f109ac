# Sourced by every test script.

# The tools' words are read in the untranslated form the checks expect, and a
# bracket range means the same bytes in every locale: under tr_TR.UTF-8, for
# one, [a-z] does not hold "i". The programs under test still get the
# user's locale from the test programs that are not scripts.
export LC_ALL=C
unset LANGUAGE

# Where libfaketime is preloaded, it shifts the clock but leaves the files'
# times as the kernel keeps them: otherwise tar and cmake --install, which
# copy a time read from one file onto another, would set shifted times, and
# every build from those files would be out of date for ever. reprotest's
# time variation sets the same.
export NO_FAKE_STAT=1

# bounded SECONDS COMMAND [ARGUMENT...]: runs COMMAND, a program, and stops
# it, with everything it started, once it has run for SECONDS; then says so
# on standard error, naming it, and returns 124. A program that blocks on a
# pipe is then a failure of its own, not a test that waits for CTest's
# timeout. timeout counts in relative time, which a shifted clock
# (libfaketime) leaves alone.
bounded() {
  local seconds=$1 status=0
  shift
  timeout --kill-after=2 "$seconds" "$@" || status=$?
  if ((status == 124 || status == 137)); then
    echo "FAIL: $1 was still running after $seconds seconds, and was stopped" >&2
    return 124
  fi
  return $status
}

# skip REASON...: says why the test cannot run here, also into the file that
# CTest's summary reads the reasons from (ZO_SKIP_REASON_FILE, which the
# suite sets for each test that may skip itself), and exits 77, which
# CTest counts as skipped.
skip() {
  echo "skipped: $*"
  [[ -z ${ZO_SKIP_REASON_FILE-} ]] || echo "$*" >"$ZO_SKIP_REASON_FILE"
  exit 77
}
