#!/usr/bin/env bash
# The demo: Brixolt runs a job the way Korvanel starts it, and shows what
# the merchant's window would show and what Korvanel reads back.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

job="$work/auftrag.txt"
printf 'host|https://shop.example/wp-json/wc/v3\r\nuser|ck_demo\r\npw|cs_demo\r\nwhat|SetEinstellungen\r\nfn|%s\r\n' \
  "$work/ergebnis.txt" >"$job"

echo "== Brixolt: SetEinstellungen (status lines of the window)"
"$bin/brixolt" "-fn:=$job" && code=0 || code=$?
echo "== exit code $code; outcome file:"
od -c "$work/ergebnis.txt"
