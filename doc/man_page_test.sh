#!/usr/bin/env bash
# The manual page renders without a single warning, and it tells of every option that the
# program's --help shows.
# Usage: man_page_test.sh GROFF PAGE PROGRAM
set -euo pipefail
groff=$1 page=$2 program=$3

# -ww turns every warning on and -z throws the output away: anything written is a fault.
warnings=$("$groff" -man -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi

status=0
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  # Roff writes a hyphen of an option as \-.
  if ! grep -qF -- "${option//-/\\-}" "$page"; then
    echo "$page does not tell of $option, which --help shows"
    status=1
  fi
done
exit $status
