#!/usr/bin/env bash
# Configuring zo for a processor or a system it has no system-call layer for
# fails at configure time, naming what is supported.
# Usage: check_unsupported_platform.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
status=0
for platform in "Linux mips64" "FreeBSD x86_64"; do
  read -r system processor <<<"$platform"
  rm -rf "$work"
  output=$(cmake -S "$source_dir" -B "$work" -DCMAKE_SYSTEM_NAME="$system" -DCMAKE_SYSTEM_PROCESSOR="$processor" \
    -DZO_BUILD_TESTS=OFF 2>&1)
  configured=$?
  if ((configured == 0)); then
    echo "FAIL: $system on $processor configured"
    status=1
  elif ! grep -q "supports Linux on x86_64, aarch64, riscv64 only" <<<"$output"; then
    echo "FAIL: $system on $processor stopped without naming what is supported:"
    echo "$output"
    status=1
  fi
done
rm -rf "$work"
((status == 0)) && echo "unsupported platforms stop at configure time"
exit $status
