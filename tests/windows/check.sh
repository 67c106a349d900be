# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows test scripts: check NAME COMMAND... runs the command and counts it
# in passed or failed.
passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok      $name"
    passed=$((passed + 1))
  else
    echo "FAILED  $name"
    failed=$((failed + 1))
  fi
}
