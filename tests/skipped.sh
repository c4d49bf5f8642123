#!/bin/sh
# Prints a line for each test of the last ctest run in the build folder $1
# that skipped, with the reason it gave (ctest keeps it in its log only).
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk -v build="$1" '
  /^\[ RUN      \] / { name = $4; reason = ""; skipped = 0; next }
  /: Skipped$/ { skipped = 1; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    if (skipped) print build ": skipped " name (reason == "" ? "" : ": " reason)
    skipped = 0
    next
  }
  skipped { reason = reason (reason == "" ? "" : " ") $0 }
' "$log" | sort
