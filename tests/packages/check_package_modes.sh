#!/usr/bin/env bash
# Every directory in the packages is 0755 and every file 0644 or 0755, owned
# by root, whatever the umask of the build: an ordinary user can read and
# search everything that is installed. The RPM debuginfo files are 0444, as
# find-debuginfo leaves them.
# Usage: check_package_modes.sh PACKAGE.deb|PACKAGE.rpm...
set -euo pipefail
status=0
for package in "$@"; do
  # Each entry as "MODE OWNER PATH", MODE as ls writes it.
  case $package in
    *.deb) entries=$(dpkg-deb --contents "$package" | awk '{ print $1, $2, $6 }') ;;
    *.rpm) entries=$(rpm -qp --queryformat '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' "$package") ;;
    *) echo "FAIL: $package is neither a .deb nor an .rpm"; exit 1 ;;
  esac
  wrong=$(awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/ && !($1 == "-r--r--r--" && $3 ~ /^\/usr\/lib\/debug\/.*\.debug$/) ||
    $2 != "root/root"' <<<"$entries")
  if [[ -n $wrong ]]; then
    echo "FAIL: ${package##*/} has entries of other modes or owners:"
    echo "$wrong"
    status=1
  fi
done
((status)) || echo "every directory is 0755 and every file 0644 or 0755, owned by root, in $# packages"
exit $status
